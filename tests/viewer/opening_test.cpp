// Opening the selected entry: the outcome for each kind of entry, the size
// text, the names that go to the player, the scaled decode and the read-ahead.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "browser/listing.h"
#include "crypto/container.h"
#include "platform/icon_provider.h"
#include "platform/native_path.h"
#include "state/viewer_state.h"
#include "viewer/animation_player.h"
#include "viewer/opening.h"
#include "viewer/picture_worker.h"

namespace telvarin::viewer {
namespace {

class NoIcons final : public platform::IconProvider {
public:
    QIcon smallIcon(const QString&) override { return {}; }
};

// The picture area as plain fields; the password step answers from a script.
class FakeArea final : public PicturePorts {
public:
    void setPicture(const QImage& i) override { image = i; }
    QRect pictureBounds() const override { return bounds; }
    void setPictureBounds(const QRect& b) override { bounds = b; }
    void setPictureEnabled(bool e) override { enabled = e; }
    void setPictureTiles(QSize n, const QList<PictureTile>& t) override {
        natural = n;
        tiles = t;
    }
    void setDecodeWaiting(bool w) override { waiting = w; }
    double devicePixelRatio() const override { return dpr; }
    QSize areaSize() const override { return {650, 416}; }
    int statusBarHeight() const override { return 18; }
    QSize screenSize() const override { return {1280, 800}; }
    QString statusText() const override { return status; }
    void setStatusText(const QString& t) override { status = t; }
    void hidePlayerPanel() override {}
    void setLockIcon(bool e) override { lock = e; }
    bool askDecryptPassword() override {
        ++prompts;
        if (!typed.empty()) crypto->folderPassword = typed;
        return !crypto->folderPassword.empty();
    }
    void refreshEncryptionHint() override { ++hints; }
    void refreshExifOverlay() override {}
    void moveVexingCursor() override {}
    void openVideo() override { ++videos; }

    CryptoState* crypto = nullptr;
    crypto::Password typed;  // what the prompt answers; empty: cancelled
    QImage image;
    QRect bounds;
    QSize natural;
    QList<PictureTile> tiles;
    double dpr = 1.0;
    bool enabled = true, lock = false, waiting = false;
    QString status;
    int prompts = 0, hints = 0, videos = 0;
};

void writeJpeg(const QString& path, QSize size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(QColor(30, 120, 200));
    ASSERT_TRUE(img.save(path, "JPEG", 80));
}

// Encrypts a copy of `plain` under the name `encrypted` with `password`.
void encryptAs(const QString& plain, const QString& encrypted, const char* password) {
    QFile::copy(plain, encrypted.left(encrypted.size() - 1));
    const auto r = crypto::CryptFile(platform::encodePath(encrypted.left(encrypted.size() - 1)).toStdString(),
                                     crypto::Password::FromCp1252(password), crypto::Direction::Encrypt, false);
    ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
}

class Opening : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = tmp_.path() + "/";
        writeJpeg(root_ + "a.jpg", {1600, 1200});
        QImage png(600, 300, QImage::Format_RGB32);
        png.fill(Qt::green);
        ASSERT_TRUE(png.save(root_ + "b.png"));
        QFile bad(root_ + "bad.jpg");
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture at all");
        bad.close();
        writeJpeg(root_ + "src.jpg", {800, 600});
        encryptAs(root_ + "src.jpg", root_ + "c.jpg_", "clave");
        encryptAs(root_ + "b.png", root_ + "d.png_", "clave");
        QFile::remove(root_ + "src.jpg");
        QFile v(root_ + "v.avi");
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        QDir().mkpath(root_ + "sub");
        area_.crypto = &state_.crypto;
        browser_.ListFolder(root_);
        QObject::connect(&browser_, &browser::FolderBrowser::entrySelected,
                         [this](int row) { opener_.lvArchivosSelectItem(row, true); });
    }

    // Selects an entry and waits for its opening (decoded on the worker).
    void select(const QString& name) {
        selectOnly(name);
        opener_.settleWorker();
    }
    void selectOnly(const QString& name) {
        area_.status.clear();
        browser_.OpenPath(root_ + name);
    }
    QString size(const QString& name) { return FileSizeText(root_ + name, QLocale::system()); }

    QTemporaryDir tmp_;
    QString root_;
    ViewerState state_;
    NoIcons icons_;
    browser::FolderBrowser browser_{state_.browser, icons_};
    FakeArea area_;
    PictureOpener opener_{state_.browser, state_.view, state_.crypto, browser_, area_};
};

TEST_F(Opening, OutcomeForEachKindOfEntry) {
    select("sub");
    EXPECT_EQ(area_.status, "Imagen ") << "a folder";
    EXPECT_TRUE(area_.image.isNull());
    EXPECT_EQ(state_.view.contentKind, ContentKind::Picture);

    select("a.jpg");
    EXPECT_EQ(area_.status, "Imagen (1600x1200) " + size("a.jpg") + " Ajustada");
    EXPECT_EQ(area_.bounds, QRect(0, 0, 531, 398));
    EXPECT_EQ(area_.image.size(), QSize(800, 600)) << "decoded at half size: enough for 531 x 398";

    select("b.png");
    EXPECT_EQ(area_.status, "Imagen (600x300) " + size("b.png")) << "it fits: no suffix";

    select("bad.jpg");
    EXPECT_EQ(area_.status, "Imagen " + size("bad.jpg") + QString::fromUtf8(" - Archivo dañado"));
    EXPECT_EQ(state_.view.contentKind, ContentKind::None);
    EXPECT_TRUE(area_.image.isNull());

    select("v.avi");
    EXPECT_EQ(area_.videos, 1) << "a video name goes to the player";
    EXPECT_TRUE(area_.enabled);
}

TEST_F(Opening, EncryptedPictures) {
    // No password: the prompt is cancelled.
    select("c.jpg_");
    EXPECT_EQ(area_.prompts, 1);
    EXPECT_EQ(area_.status, "Imagen ");
    EXPECT_TRUE(area_.lock) << "the lock icon for an encrypted name";

    // The right password: deciphered in memory, decoded as JPEG.
    area_.typed = crypto::Password::FromCp1252("clave");
    select("b.png");
    select("c.jpg_");
    EXPECT_EQ(area_.status, "Imagen (800x600) " + size("c.jpg_") + " Ajustada") << "the encrypted file's size";
    EXPECT_FALSE(area_.image.isNull());
    EXPECT_FALSE(state_.crypto.wrongPassword);

    // A PNG inside a ".png_": read as the name under the underscore says.
    select("d.png_");
    EXPECT_EQ(area_.status, "Imagen (600x300) " + size("d.png_"));
    EXPECT_FALSE(area_.image.isNull());

    // A wrong password: 0x0 and the size, nothing decoded, the password kept.
    state_.crypto.folderPassword = crypto::Password::FromCp1252("otra");
    area_.typed = crypto::Password();
    select("b.png");
    select("c.jpg_");
    EXPECT_EQ(area_.status, "Imagen (0x0) " + size("c.jpg_") + " - Password incorrecto");
    EXPECT_TRUE(state_.crypto.wrongPassword);
    EXPECT_EQ(state_.view.contentKind, ContentKind::None);
    EXPECT_FALSE(state_.crypto.folderPassword.empty());

    // Refused earlier in this folder: no prompt at all.
    state_.crypto.folderPassword.Clear();
    state_.crypto.passwordRefused = true;
    const int prompts = area_.prompts;
    select("a.jpg");
    select("c.jpg_");
    EXPECT_EQ(area_.prompts, prompts);
    EXPECT_EQ(area_.status, "Imagen ");
}

TEST_F(Opening, ReFitReadsAChangedFileAgain) {
    select("a.jpg");
    ASSERT_EQ(area_.bounds.size(), QSize(531, 398));
    opener_.SwitchFit();
    opener_.settleWorker();
    EXPECT_EQ(area_.status, "Imagen (1600x1200) " + size("a.jpg")) << "F11: the natural size";
    EXPECT_EQ(area_.bounds.size(), QSize(1600, 1200));
    opener_.settleWorker();
    EXPECT_EQ(area_.image.size(), QSize(1600, 1200)) << "the full picture for the natural size";
    writeJpeg(root_ + "a.jpg", {1200, 1600});  // changed on disk
    opener_.SwitchFit();
    opener_.settleWorker();
    EXPECT_TRUE(area_.status.startsWith("Imagen (1200x1600) ")) << "the re-fit read the new file";
}

// A zoom past the scaled decode's pixels brings the full picture from the
// worker; the bounds stay as the zoom left them.
TEST_F(Opening, ZoomBringsTheFullPicture) {
    select("a.jpg");
    ASSERT_EQ(area_.image.size(), QSize(800, 600));
    for (int i = 0; i < 8; ++i) opener_.WheelZoom(120, QPoint(100, 100));
    const QRect zoomed = area_.bounds;
    EXPECT_GT(zoomed.width(), 800);
    opener_.settleWorker();
    EXPECT_EQ(area_.image.size(), QSize(1600, 1200));
    EXPECT_EQ(area_.bounds, zoomed);
}

// With keepZoom on, the next picture opens at the zoom and place the last one
// was left at; a picture left fitted, or the setting off, gives a fitted one;
// a re-fit (the right button) fits the kept picture again.
TEST_F(Opening, KeepZoomCarriesTheViewToTheNextPicture) {
    writeJpeg(root_ + "a2.jpg", {800, 600});
    browser_.ListFolder(root_);
    const QRect fittedA2(0, 0, 531, 398);
    struct Case {
        const char* condition;
        bool keepZoom;
        int wheelNotches;  // on a.jpg before walking on
        QRect a2;
    };
    // a.jpg fitted is 531 x 398 at (0, 0); two notches about (100, 100) make
    // it 618 x 463 at (-15, -15): zoom 618 / 1600, the view's middle (325, 199)
    // at the fractions (340 / 618, 214 / 463) of it. a2.jpg (800 x 600) at that
    // zoom is 309 x 232, with the same fractions at the middle.
    const Case cases[] = {
        {"setting off", false, 2, fittedA2},
        {"setting on, picture left fitted", true, 0, fittedA2},
        {"setting on, picture zoomed", true, 2, QRect(155, 92, 309, 232)},
    };
    for (const Case& c : cases) {
        state_.view.keepZoom = c.keepZoom;
        select("a.jpg");
        for (int i = 0; i < c.wheelNotches; ++i) opener_.WheelZoom(120, QPoint(100, 100));
        select("a2.jpg");
        EXPECT_EQ(area_.bounds, c.a2) << c.condition;
        opener_.settleWorker();
    }
    EXPECT_EQ(area_.status, "Imagen (800x600) " + size("a2.jpg") + " 39%") << "kept, not fitted: the zoom, no fit suffix";
    opener_.ImagenMouseUp(QPoint(5, 5), Qt::RightButton, false);
    EXPECT_EQ(area_.bounds, fittedA2) << "the right button fits it as always";
}

// Walking on: the next entry was decoded ahead and is taken from there.
TEST_F(Opening, ReadAheadServesTheNextPicture) {
    writeJpeg(root_ + "a2.jpg", {1600, 1200});
    browser_.ListFolder(root_);
    select("a.jpg");
    opener_.settleWorker();
    select("a2.jpg");
    EXPECT_EQ(area_.status, "Imagen (1600x1200) " + size("a2.jpg") + " Ajustada");
    EXPECT_EQ(area_.image.size(), QSize(800, 600));
}

// An animated GIF plays where the picture stands, its frames in order, the
// frame count on the status line; the next picture stops it at once. An
// encrypted one plays from the bytes deciphered in memory.
TEST_F(Opening, AnimationPlaysAndTheNextPictureStopsIt) {
    QImage frame(40, 30, QImage::Format_RGB32);
    QStringList args = {"-delay", "5"};
    for (QColor c : {QColor(250, 0, 0), QColor(0, 250, 0), QColor(0, 0, 250)}) {
        frame.fill(c);
        const QString name = root_ + QString("f%1.png").arg(args.size());
        ASSERT_TRUE(frame.save(name));
        args << name;
    }
    args << "-loop" << "0" << root_ + "anim.gif";
    ASSERT_EQ(QProcess::execute("convert", args), 0);
    encryptAs(root_ + "anim.gif", root_ + "crypt.gif_", "clave");
    for (const char* f : {"f2.png", "f3.png", "f4.png"}) QFile::remove(root_ + f);
    browser_.ListFolder(root_);

    select("anim.gif");
    EXPECT_EQ(area_.status, "Imagen (40x30) " + size("anim.gif") + " (3 fotogramas)");
    EXPECT_TRUE(opener_.animation().playing());
    // The frames come in their order: red, green, blue, red again.
    QList<QRgb> seen;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRgb c = area_.image.pixel(20, 15);
        if (seen.isEmpty() || seen.back() != c) seen << c;
        return seen.size() >= 4;
    }, 10000));
    EXPECT_EQ(seen, QList<QRgb>({qRgb(250, 0, 0), qRgb(0, 250, 0), qRgb(0, 0, 250), qRgb(250, 0, 0)}));
    EXPECT_EQ(area_.bounds.size(), QSize(40, 30)) << "every frame in the still picture's place";

    select("b.png");
    EXPECT_FALSE(opener_.animation().playing()) << "stopped at once";
    const QImage still = area_.image;
    QTest::qWait(200);
    EXPECT_EQ(area_.image, still) << "no frame after the stop";

    area_.typed = crypto::Password::FromCp1252("clave");
    select("crypt.gif_");
    EXPECT_EQ(area_.status, "Imagen (40x30) " + size("crypt.gif_") + " (3 fotogramas)");
    EXPECT_TRUE(opener_.animation().playing());
    select("v.avi");
    EXPECT_FALSE(opener_.animation().playing()) << "a video stops it too";
}

// Nothing is decoded on the user-interface thread: the selection returns at
// once with "Imagen " and an empty, disabled area; the picture comes with the
// worker's result.
TEST_F(Opening, DecodesOnTheWorkerAndShowsWhenDone) {
    QSignalSpy finished(&opener_, &PictureOpener::openingFinished);
    selectOnly("a.jpg");
    EXPECT_EQ(area_.status, "Imagen ");
    EXPECT_TRUE(area_.image.isNull());
    EXPECT_FALSE(area_.enabled) << "no clicks on a picture still loading";
    EXPECT_TRUE(opener_.openingPending());
    opener_.settleWorker();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(area_.status, "Imagen (1600x1200) " + size("a.jpg") + " Ajustada");
    EXPECT_TRUE(area_.enabled);
    EXPECT_FALSE(area_.waiting);
}

// Quick selections: each one cancels the opening before it, and only the
// last one is shown.
TEST_F(Opening, TheLatestSelectionWins) {
    for (int i = 0; i < 4; ++i) writeJpeg(root_ + QStringLiteral("w%1.jpg").arg(i), {1600 + 16 * i, 1200});
    browser_.ListFolder(root_);
    QStringList shown;
    QObject::connect(&opener_, &PictureOpener::openingFinished, [&] { shown << area_.status; });
    for (int i = 0; i < 4; ++i) selectOnly(QStringLiteral("w%1.jpg").arg(i));
    opener_.settleWorker();
    EXPECT_EQ(shown, QStringList{"Imagen (1648x1200) " + size("w3.jpg") + " Ajustada"});
}

// Both neighbours are decoded ahead once a picture is shown, and kept across
// a change of direction: stepping back and forth shows each at once.
TEST_F(Opening, ReadsAheadBothWaysAndKeepsThemAcrossATurn) {
    for (int i = 0; i < 3; ++i) writeJpeg(root_ + QStringLiteral("n%1.jpg").arg(i), {1600, 1200});
    browser_.ListFolder(root_);
    select("n1.jpg");
    QStringList kept = opener_.keptPaths();
    kept.sort();
    EXPECT_EQ(kept, (QStringList{root_ + "n0.jpg", root_ + "n2.jpg"}));

    selectOnly("n2.jpg");
    EXPECT_FALSE(opener_.openingPending()) << "shown at once from the read-ahead";
    EXPECT_EQ(area_.status, "Imagen (1600x1200) " + size("n2.jpg") + " Ajustada");
    opener_.settleWorker();
    selectOnly("n1.jpg");  // back: the picture just left is a neighbour now
    EXPECT_FALSE(opener_.openingPending());
    EXPECT_EQ(area_.status, "Imagen (1600x1200) " + size("n1.jpg") + " Ajustada");
    opener_.settleWorker();
    selectOnly("n0.jpg");
    EXPECT_FALSE(opener_.openingPending()) << "the other neighbour, read ahead before the turn";
}

// The neighbours are asked for with the picture itself, not once it is
// shown: the worker's spare thread reads the next one while the picture
// decodes (a first step right after the start finds it sooner).
TEST_F(Opening, NeighboursAreAskedForWhileThePictureDecodes) {
    for (int i = 0; i < 3; ++i) writeJpeg(root_ + QStringLiteral("n%1.jpg").arg(i), {1600, 1200});
    browser_.ListFolder(root_);
    selectOnly("n1.jpg");
    ASSERT_TRUE(opener_.openingPending());
    QStringList ahead = opener_.aheadPaths();
    ahead.sort();
    EXPECT_EQ(ahead, (QStringList{root_ + "n0.jpg", root_ + "n2.jpg"}));
    opener_.settleWorker();
    QStringList kept = opener_.keptPaths();
    kept.sort();
    EXPECT_EQ(kept, (QStringList{root_ + "n0.jpg", root_ + "n2.jpg"})) << "read once, and kept";
}

// The start file's neighbour is asked for before the window exists and waits
// for the start file: until then the other core builds the window.
TEST(PictureWorkerStart, AJobAskedToWaitStartsOnlyOnceNoShownPictureIsPending) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString file = tmp.path() + "/p.jpg";
    writeJpeg(file, {64, 48});
    for (const PictureWorker::Start start : {PictureWorker::Start::Now, PictureWorker::Start::AfterShown}) {
        const bool waits = start == PictureWorker::Start::AfterShown;
        SCOPED_TRACE(waits ? "after the shown picture" : "at once");
        std::mutex m;
        std::condition_variable cv;
        bool shownRunning = false, release = false;
        std::atomic<bool> neighbourStarted{false};
        PictureWorker worker;
        LoadRequest held;
        held.path = file;
        held.target = [&](QSize) {
            std::unique_lock lock(m);
            shownRunning = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
            return QSize();
        };
        worker.submit(held, PictureWorker::Priority::Shown);
        {
            std::unique_lock lock(m);
            ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return shownRunning; }));
        }
        LoadRequest neighbour;
        neighbour.path = file;
        neighbour.target = [&](QSize) {
            neighbourStarted = true;
            return QSize();
        };
        worker.submit(neighbour, PictureWorker::Priority::Ahead, start);
        // A thread is free all along: only the rule holds the neighbour back.
        QTest::qWait(150);
        EXPECT_EQ(neighbourStarted.load(), !waits);
        {
            std::lock_guard lock(m);
            release = true;
        }
        cv.notify_all();
        worker.waitIdle();
        EXPECT_TRUE(neighbourStarted.load());
    }
}

// The neighbour decoded before the opener existed is the read-ahead of that
// file: it is not read a second time for the window's area, and the first
// step shows it at once.
TEST_F(Opening, AnEarlyDecodeOfTheNextFileServesTheFirstStep) {
    for (int i = 0; i < 3; ++i) writeJpeg(root_ + QStringLiteral("n%1.jpg").arg(i), {1600, 1200});
    browser_.ListFolder(root_);
    auto worker = std::make_shared<PictureWorker>();
    const QSize window(1000, 700);  // not the area the opener fits to
    LoadRequest request;
    request.target = [window](QSize n) { return FitPicture(n, window, true, false).size; };
    request.path = root_ + "n1.jpg";
    const std::uint64_t start = worker->submit(request, PictureWorker::Priority::Shown);
    request.path = root_ + "n2.jpg";
    const std::uint64_t next = worker->submit(request, PictureWorker::Priority::Ahead, PictureWorker::Start::AfterShown);

    QObject::disconnect(&browser_, &browser::FolderBrowser::entrySelected, nullptr, nullptr);
    PictureOpener opener{state_.browser, state_.view, state_.crypto, browser_, area_, nullptr, worker};
    ASSERT_EQ(opener.look(), request.look);
    opener.adoptEarlyDecode(start, root_ + "n1.jpg", window, request.look);
    opener.adoptEarlyDecode(next, root_ + "n2.jpg", window, request.look);
    QObject::connect(&browser_, &browser::FolderBrowser::entrySelected,
                     [&opener](int row) { opener.lvArchivosSelectItem(row, true); });

    browser_.OpenPath(root_ + "n1.jpg");
    EXPECT_EQ(opener.aheadPaths().count(root_ + "n2.jpg") + opener.keptPaths().count(root_ + "n2.jpg"), 1)
        << "read once";
    opener.settleWorker();
    ASSERT_NE(opener.shown(), nullptr);
    browser_.OpenPath(root_ + "n2.jpg");
    EXPECT_FALSE(opener.openingPending()) << "shown at once from the early decode";
    EXPECT_EQ(area_.status, "Imagen (1600x1200) " + size("n2.jpg") + " Ajustada");
}

// One neighbour is read ahead at a time (a thread stays free for the picture
// asked for): the one in the walk's direction comes first, so that the next
// step finds it, whichever way the walk goes.
TEST_F(Opening, ReadsTheNeighbourInTheWalksDirectionFirst) {
    for (int i = 0; i < 12; ++i) writeJpeg(root_ + QStringLiteral("n%1.jpg").arg(i, 2, 10, QLatin1Char('0')), {1600, 1200});
    browser_.ListFolder(root_);
    const struct {
        const char* from;
        const char* to;
        const char* first;
        const char* second;
    } walks[] = {
        {"n00.jpg", "n03.jpg", "n04.jpg", "n02.jpg"},  // down
        {"n11.jpg", "n08.jpg", "n07.jpg", "n09.jpg"},  // up
    };
    for (const auto& w : walks) {
        SCOPED_TRACE(std::string(w.from) + " to " + w.to);
        select(w.from);
        select(w.to);
        const QStringList kept = opener_.keptPaths();  // in the order they were read
        ASSERT_TRUE(kept.contains(root_ + w.first) && kept.contains(root_ + w.second));
        EXPECT_LT(kept.indexOf(root_ + w.first), kept.indexOf(root_ + w.second));
    }
}

// A neighbour decoded ahead for one look is never shown in another: after the
// orientation setting changes, the step waits for a new decode, and the
// neighbours are read again for the look asked for now.
TEST_F(Opening, ANeighbourReadForAnotherLookIsDecodedAgain) {
    for (int i = 0; i < 3; ++i) writeJpeg(root_ + QStringLiteral("n%1.jpg").arg(i), {1600, 1200});
    browser_.ListFolder(root_);
    select("n1.jpg");
    ASSERT_EQ(opener_.keptPaths().size(), 2);
    state_.view.orientByExif = false;
    selectOnly("n2.jpg");
    EXPECT_TRUE(opener_.openingPending()) << "the one read ahead was made to be turned upright";
    opener_.settleWorker();
    ASSERT_NE(opener_.shown(), nullptr);
    EXPECT_EQ(opener_.shown()->look, opener_.look());
    selectOnly("n1.jpg");
    EXPECT_FALSE(opener_.openingPending()) << "read again ahead, for this look";
    ASSERT_NE(opener_.shown(), nullptr);
    EXPECT_FALSE(opener_.shown()->look.applyOrientation);
}

// When a picture cannot be shown, the status line keeps its fields and says
// why.
TEST_F(Opening, StatusLineSaysWhyNothingIsShown) {
    QFile unknown(root_ + "notes.xyz");
    ASSERT_TRUE(unknown.open(QIODevice::WriteOnly));
    unknown.write("plain text");
    unknown.close();
    // A JPEG whose frame header declares 65000 x 65000 pixels.
    QFile jpeg(root_ + "a.jpg");
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    QByteArray bytes = jpeg.readAll();
    jpeg.close();
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    for (const int at : {5, 7}) {
        bytes[sof + at] = char(0xFD);
        bytes[sof + at + 1] = char(0xE8);
    }
    QFile huge(root_ + "huge.jpg");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(bytes);
    huge.close();
    ASSERT_EQ(::mkfifo(platform::encodePath(root_ + "pipe.jpg").constData(), 0600), 0);
    state_.crypto.folderPassword = crypto::Password::FromCp1252("otra");
    browser_.ListFolder(root_);

    struct Case {
        const char* condition;
        const char* name;
        const char* words;
    };
    const Case cases[] = {
        {"unknown format", "notes.xyz", " - Formato desconocido"},
        {"damaged file", "bad.jpg", " - Archivo dañado"},
        {"too large", "huge.jpg", " - Demasiado grande para mostrar"},
        {"wrong password", "c.jpg_", " - Password incorrecto"},
        {"unreadable", "pipe.jpg", " - No se pudo leer el archivo"},
    };
    for (const Case& c : cases) {
        select(QString::fromLatin1(c.name));
        EXPECT_TRUE(area_.status.startsWith("Imagen ")) << c.condition;
        EXPECT_TRUE(area_.status.endsWith(QString::fromUtf8(c.words))) << c.condition << ": " << area_.status.toStdString();
        EXPECT_TRUE(area_.image.isNull()) << c.condition;
        EXPECT_EQ(state_.view.contentKind, ContentKind::None) << c.condition;
    }
}

// After a zoom the status line shows the zoom in place of the fit's words;
// 100% is one picture pixel on one screen pixel.
TEST_F(Opening, ZoomShowsItsPercentageAndGoesToActualSize) {
    select("a.jpg");
    const QString base = "Imagen (1600x1200) " + size("a.jpg");
    ASSERT_EQ(area_.status, base + " Ajustada");
    opener_.ZoomInAtCentre();
    EXPECT_EQ(area_.bounds.size(), QSize(584, 437));
    EXPECT_EQ(area_.status, base + " 37%");
    opener_.ZoomToActualSize();
    EXPECT_EQ(area_.bounds.size(), QSize(1600, 1200));
    EXPECT_EQ(area_.status, base + " 100%");
    opener_.settleWorker();
    EXPECT_EQ(area_.image.size(), QSize(1600, 1200)) << "every pixel for 100%";
    opener_.OpenPicture();  // the right button: fitted again
    opener_.settleWorker();
    EXPECT_EQ(area_.status, base + " Ajustada");

    area_.dpr = 2.0;  // a high-density screen
    opener_.ZoomToActualSize();
    EXPECT_EQ(area_.bounds.size(), QSize(800, 600));
    EXPECT_EQ(area_.status, base + " 100%");
}

struct SizeCase {
    const char* name;
    qint64 bytes;
    const char* text;
};

TEST(FileSize, Text) {
    const QLocale c(QLocale::C), es(QLocale::Spanish, QLocale::Spain);
    const SizeCase cases[] = {
        {"1024 bytes: no number", 1024, "(Size=)"},
        {"1536 bytes: 1k", 1536, "(Size=1k)"},
        {"exactly 1 MiB: 1024k", 1048576, "(Size=1024k)"},
        {"2 MiB", 2097152, "(Size=2.00M)"},
        {"thousands grouped", 1500000000, "(Size=1,430.51M)"},
    };
    for (const auto& s : cases) EXPECT_EQ(FileSizeTextForBytes(s.bytes, c), QString::fromLatin1(s.text)) << s.name;
    EXPECT_EQ(FileSizeTextForBytes(2097152, es), "(Size=2,00M)") << "the user's separators";
    EXPECT_EQ(FileSizeText("/no/such/file", c), "");
}

TEST(VideoNames, ByExtension) {
    for (const char* yes : {"clip.avi", "clip.avi_", "song.MP3", "a.mpeg", "a.Mpe", "x.mov", "x.WMV_", "x.asf", "x.mpg",
                            "x.mp4"})
        EXPECT_TRUE(IsVideoName(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"clip.avi.txt", "avi", "x.jpg_", "x._", "x.mp3x", "mp4"})
        EXPECT_FALSE(IsVideoName(QString::fromLatin1(no))) << no;
}

} // namespace
} // namespace telvarin::viewer
