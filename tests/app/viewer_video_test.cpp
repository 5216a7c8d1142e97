// Videos through the controller, with a scripted player: the settle delay and
// what cancels it, the set-up on "open", the replay, encrypted videos played
// from memory while their check runs (or from a temporary file when the
// player cannot), wrong passwords, a full disk, and the temporary files'
// sweep.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <utility>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "browser/listing.h"
#include "crypto/container.h"
#include "platform/media_player.h"
#include "platform/native_path.h"
#include "viewer/video_opening.h"
#include "viewer_test_support.h"

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

using namespace telvarin;
using namespace telvarin::test;
using crypto::DecryptPromptResult;

class ScriptedPlayer final : public platform::MediaPlayer {
public:
    void setUrl(const QString& path) override {
        MediaPlayer::setUrl(path);
        device = nullptr;
        state = platform::kPlayUndefined;
        calls << "url:" + path;
    }
    void setSourceDevice(const QString& path, std::unique_ptr<QIODevice> d) override {
        device = d.get();
        MediaPlayer::setSourceDevice(path, std::move(d));
        state = platform::kPlayUndefined;
        calls << "device:" + path;
        if (auto hook = std::exchange(onDevice, nullptr)) hook();
    }
    void prepare() override { ++prepares; }
    bool ready() const override { return isReady; }
    // The media libraries have loaded (off the user-interface thread).
    void becomeReady() {
        isReady = true;
        emit prepared();
    }
    int openState() const override { return open; }
    int playState() const override { return state; }
    // The player reports its open state.
    void report(int openState) {
        open = openState;
        emit openStateChange(openState);
    }
    void play() override {
        ++plays;
        state = platform::kPlayPlaying;
    }
    void pause() override { state = platform::kPlayPaused; }
    void stop() override { state = platform::kPlayStopped; }
    int imageSourceWidth() const override { return width; }
    int imageSourceHeight() const override { return height; }
    QString durationString() const override { return url().isEmpty() ? QString() : duration; }
    QString errorText() const override { return error; }

    QStringList calls;
    std::function<void()> onDevice;  // once, after the next device was handed over
    QIODevice* device = nullptr;
    int state = platform::kPlayUndefined;
    int open = platform::kOpenUndefined;
    int plays = 0;
    int prepares = 0;
    bool isReady = true;
    int width = 64, height = 48;
    QString duration = "0:01";
    QString error;  // what the player says when it cannot play
};

crypto::DecryptPromptAnswer ok(const char* password) {
    crypto::DecryptPromptAnswer a;
    a.result = DecryptPromptResult::Ok;
    a.password = QString::fromLatin1(password);
    return a;
}

std::vector<uint8_t> bytesOf(std::size_t n) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return v;
}

class Video : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        runtime_.emplace(root_ + "run");
        folder_ = root_ + "videos/";
        touch(folder_ + "a.jpg");
        for (const char* name : {"v1.avi", "v2.avi", "v3.avi", "v4.avi", "v5.avi", "song.mp3"}) touch(folder_ + name);
        plain_ = bytesOf(200000);
        for (const auto& [name, password] : {std::pair{"e.avi", "clave"}, std::pair{"f.avi", "otra"}}) {
            const std::string path = QFile::encodeName(folder_ + name).toStdString();
            QFile f(folder_ + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(plain_.data()), static_cast<qint64>(plain_.size()));
            f.close();
            ASSERT_EQ(crypto::CryptFile(path, crypto::Password::FromCp1252(password), crypto::Direction::Encrypt, false)
                          .outcome,
                      crypto::CryptOutcome::Done);
        }
        makeFiles();
        start_.args = {folder_ + "a.jpg"};
        writeSettings("[QWXSettings]\nIgnorateFileEXT=.DAT\n");  // sound files listed
        v_ = started();
        v_->setPlayer(&player_);
        ASSERT_TRUE(window_.shown);
    }
    void TearDown() override {
        if (v_) v_->Shutdown();
        v_.reset();
        ViewerTest::TearDown();
    }

    // Selects an entry; a video's opening (its waits included) is over when
    // this returns.
    void select(const QString& name) { v_->folderBrowser().OpenPath(folder_ + name); }

    // Files of a test of its own, made before the program starts (a file
    // made later would re-list the folder under the opening).
    virtual void makeFiles() {}

    // A file big enough that its check is still running when the player's
    // first events, posted as it gets the device, are handled.
    void makeLongClip(const char* name, const char* password) {
        const std::string path = QFile::encodeName(folder_ + name).toStdString();
        QFile f(folder_ + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::vector<uint8_t> block = bytesOf(1 << 20);
        for (int i = 0; i < 24; ++i)
            f.write(reinterpret_cast<const char*>(block.data()), static_cast<qint64>(block.size()));
        f.close();
        const auto key = crypto::Password::FromCp1252(password);
        ASSERT_EQ(crypto::CryptFile(path, key, crypto::Direction::Encrypt, false).outcome, crypto::CryptOutcome::Done);
    }
    // The player reports `openState` as soon as it gets a device, while the
    // opening still waits for the check; what the opening's wait looked like
    // then is kept.
    void reportOnDevice(int openState) {
        player_.onDevice = [this, openState] {
            QTimer::singleShot(0, v_.get(), [this, openState] {
                waitWhenReported_ = v_->video().waitMode();
                player_.report(openState);
                playsWhenReported_ = player_.plays;
            });
        };
    }

    QStringList privateFiles() const {
        QStringList out;
        for (QDirIterator it(root_ + "run/telvarin", QDir::Files | QDir::Hidden); it.hasNext();) out << it.next();
        out.removeAll(root_ + "run/telvarin/QEB_FileRequest");
        return out;
    }

    std::optional<PrivateRuntimeFolder> runtime_;
    QString folder_;
    std::vector<uint8_t> plain_;
    ScriptedPlayer player_;
    std::unique_ptr<Viewer> v_;
    viewer::WaitMode waitWhenReported_ = viewer::WaitMode::Off;
    int playsWhenReported_ = -1;
};

TEST_F(Video, OpensAfterTheSettleAndSetsUpOnOpen) {
    QElapsedTimer t;
    t.start();
    select("v1.avi");
    EXPECT_GE(t.elapsed(), 990) << "the selection settles for a second first";
    EXPECT_EQ(player_.calls, QStringList{"url:" + folder_ + "v1.avi"});
    EXPECT_EQ(player_.prepares, 1) << "the player got ready while the selection settled";
    EXPECT_EQ(v_->state().view.contentKind, ContentKind::Video);
    EXPECT_EQ(window_.status, "Video");
    EXPECT_GE(window_.video.waitShowings, 1);
    EXPECT_FALSE(window_.video.waitShown) << "the spinner goes once the wait is over";
    EXPECT_EQ(window_.video.waitBounds, QRect((650 - 100) / 2, (416 - 100) / 2, 100, 100));

    player_.setVolume(30);
    player_.setEnableContextMenu(true);
    player_.report(platform::kOpenMediaOpen);
    EXPECT_TRUE(window_.video.playerPanel);
    EXPECT_EQ(player_.volume(), 100);
    EXPECT_EQ(player_.plays, 1);
    EXPECT_FALSE(player_.enableContextMenu());
    EXPECT_EQ(player_.playlistName(), " ");
    EXPECT_EQ(window_.status, "Video (64x48  0:01) (Size=)") << "a sound file would show 0x0";
}

TEST_F(Video, EndOfMediumPlaysAgain) {
    select("song.mp3");
    player_.width = player_.height = 0;
    player_.duration = "0:00";
    player_.report(platform::kOpenMediaOpen);
    EXPECT_EQ(window_.status, "Video (0x0  0:00) (Size=)");
    // Some media tell their duration only once they play.
    player_.duration = "0:03";
    emit player_.statusChange();
    EXPECT_EQ(window_.status, "Video (0x0  0:03) (Size=)");
    const int plays = player_.plays;
    emit player_.playStateChange(platform::kPlayMediaEnded);
    EXPECT_EQ(player_.plays, plays) << "not at once";
    QTest::qWait(300);
    EXPECT_EQ(player_.plays, plays + 1);
}

// The first video of a run waits for the media libraries, which load off the
// user-interface thread (seconds on a fresh account): the event loop runs
// meanwhile, and the medium is handed over once they are there.
TEST_F(Video, FirstVideoWaitsForTheMediaLibrariesWithoutBlocking) {
    player_.isReady = false;
    QStringList urlsWhileLoading = {"<not looked at>"};
    QTimer::singleShot(1500, v_.get(), [&] { urlsWhileLoading = player_.calls; });
    QTimer::singleShot(1800, v_.get(), [&] { player_.becomeReady(); });
    QElapsedTimer t;
    t.start();
    select("v1.avi");
    EXPECT_GE(t.elapsed(), 1800) << "opened once the libraries were there";
    EXPECT_EQ(urlsWhileLoading, QStringList()) << "the loop ran while they loaded, and nothing was asked of the player";
    EXPECT_EQ(player_.prepares, 1);
    EXPECT_EQ(player_.calls, QStringList{"url:" + folder_ + "v1.avi"});
}

// A video the player cannot open: the status line says why; a slideshow
// goes on to the next entry instead of waiting for an end that never comes.
TEST_F(Video, APlayerFailureIsSaidAndTheSlideshowGoesOn) {
    select("v1.avi");
    v_->StartSlideshow();
    ASSERT_TRUE(v_->slideshow().running());
    player_.error = "Could not demultiplex stream.";
    player_.report(platform::kOpenUndefined);
    EXPECT_EQ(window_.status, "No se pudo reproducir el video: Could not demultiplex stream.");
    EXPECT_EQ(v_->state().view.contentKind, ContentKind::None);
    player_.error.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_.calls.contains("url:" + folder_ + "v2.avi"); }, 15000))
        << player_.calls.join(", ").toStdString();
    EXPECT_EQ(v_->folderBrowser().selectedCaption(), "v2.avi");
    EXPECT_TRUE(v_->slideshow().running()) << "waiting on the next video";
    v_->slideshow().stop();
}

// A FIFO named like a video (another user may leave one in a shared folder):
// never handed to the player, whose open would wait for a writer, and the
// status line says why the area stays empty.
class FifoVideo : public Video {
    void makeFiles() override { ASSERT_EQ(::mkfifo(QFile::encodeName(folder_ + "pipe.avi").constData(), 0600), 0); }
};

TEST_F(FifoVideo, IsNotPlayedAndTheStatusLineSaysWhy) {
    select("pipe.avi");
    EXPECT_EQ(player_.calls, QStringList());
    EXPECT_EQ(v_->state().view.contentKind, ContentKind::None);
    EXPECT_EQ(window_.status, "Video - No se pudo leer el archivo");
}

// Down every half second through five videos: none opens until the last has
// stayed selected for a second.
TEST_F(Video, WalkingThroughVideosOpensOnlyTheLast) {
    // Each press is an event of its own, handled inside the waits before it.
    for (int press = 1; press <= 4; ++press)
        QTimer::singleShot(500 * press, v_.get(), [this] { v_->execute(browser::Command::MoveDown1); });
    select("v1.avi");
    EXPECT_EQ(v_->folderBrowser().selectedCaption(), "v5.avi");
    EXPECT_EQ(player_.calls, QStringList{"url:" + folder_ + "v5.avi"});
    EXPECT_EQ(v_->state().view.contentKind, ContentKind::Video);
    EXPECT_EQ(window_.status, "Video") << "the openings that gave way touched nothing";
}

// A playing video stops and leaves the player as soon as the selection moves
// on: during the next entry's settle, behind its password prompt, and once
// that prompt is escaped (nothing else is opened then).
TEST_F(Video, PlayingVideoStopsAtOnceWhenTheSelectionMoves) {
    select("v1.avi");
    player_.report(platform::kOpenMediaOpen);
    ASSERT_EQ(player_.playState(), platform::kPlayPlaying);
    QString duringSettle = "<not looked at>", behindPrompt = "<not asked>";
    QTimer::singleShot(300, v_.get(), [&] { duringSettle = player_.url(); });
    window_.decryptPromptShown = [&] { behindPrompt = player_.url(); };
    window_.decryptAnswers = {};  // Escape
    select("e.avi_");
    EXPECT_EQ(duringSettle, "");
    EXPECT_EQ(behindPrompt, "");
    EXPECT_EQ(player_.url(), "");
    EXPECT_NE(player_.playState(), platform::kPlayPlaying);
    EXPECT_TRUE(v_->state().crypto.passwordRefused) << "the prompt was escaped";
}

TEST_F(Video, HidingDuringTheSettleCancelsAndShowingOpensAgain) {
    QTimer::singleShot(300, [&] { v_->HideToTray(); });
    select("v2.avi");
    EXPECT_TRUE(player_.calls.isEmpty());
    EXPECT_EQ(v_->state().view.contentKind, ContentKind::None);
    EXPECT_EQ(window_.status, "");
    v_->ShowFromTray();
    EXPECT_EQ(player_.calls, QStringList{"url:" + folder_ + "v2.avi"});
}

TEST_F(Video, EncryptedPlaysFromMemoryWithNothingOnDisk) {
    window_.decryptAnswers = {ok("clave")};
    select("e.avi_");
    ASSERT_EQ(player_.calls, QStringList{"device:" + folder_ + "e.avi_"});
    ASSERT_NE(player_.device, nullptr);
    EXPECT_TRUE(player_.playsFromDevice());
    const QByteArray read = player_.device->readAll();
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.end()), plain_);
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(", ").toStdString();
    EXPECT_EQ(window_.hint, "Archivo Encriptado\nPassword OK!");
    player_.report(platform::kOpenMediaOpen);
    EXPECT_TRUE(window_.status.startsWith("Video (64x48  0:01) (Size=195k)")) << window_.status.toStdString();
}

// With a right (g) and a wrong (h) password, long enough to be checked
// while the player's first events are handled.
class LongVideo : public Video {
protected:
    void makeFiles() override {
        makeLongClip("g.avi", "clave");
        makeLongClip("h.avi", "otra");
    }
};

// The video plays while its check still runs: it is handed over before the
// check and starts on "open", the spinner giving way to it.
TEST_F(LongVideo, RightPasswordPlaysBeforeTheCheckEnds) {
    window_.decryptAnswers = {ok("clave")};
    reportOnDevice(platform::kOpenMediaOpen);
    select("g.avi_");
    EXPECT_EQ(waitWhenReported_, viewer::WaitMode::Decrypt) << "the check was still running";
    EXPECT_EQ(playsWhenReported_, 1);
    EXPECT_FALSE(window_.video.waitShown);
    EXPECT_TRUE(window_.video.playerPanel);
    EXPECT_EQ(player_.calls, QStringList{"device:" + folder_ + "g.avi_"}) << "nothing more once the check matched";
    EXPECT_EQ(player_.state, platform::kPlayPlaying);
    EXPECT_EQ(window_.hint, "Archivo Encriptado\nPassword OK!");
    EXPECT_TRUE(window_.status.startsWith("Video (64x48  0:01) ")) << window_.status.toStdString();
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(", ").toStdString();
}

// A wrong password ends as it always did, whatever the player made of the
// garbage meanwhile: the medium stopped and unloaded, the password
// forgotten, no file written, and the next encrypted file asks again.
TEST_F(LongVideo, WrongPasswordUnloadsForgetsAndWritesNothing) {
    const struct {
        const char* name;
        int reported;  // -1: the player says nothing during the check
    } cases[] = {
        {"player silent", -1},
        {"player opened the garbage", platform::kOpenMediaOpen},
        {"player failed on the garbage", platform::kOpenUndefined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player_.calls.clear();
        player_.open = platform::kOpenUndefined;
        window_.video.playerPanel = false;
        window_.decryptAnswers = {ok("clave")};
        if (c.reported >= 0) reportOnDevice(c.reported);
        select("a.jpg");
        player_.calls.clear();
        select("h.avi_");
        QTest::qWait(100);  // a fallback would have been queued by now
        EXPECT_EQ(player_.calls, (QStringList{"device:" + folder_ + "h.avi_", "url:"}));
        EXPECT_NE(player_.state, platform::kPlayPlaying);
        EXPECT_TRUE(player_.url().isEmpty());
        EXPECT_FALSE(window_.video.playerPanel);
        EXPECT_EQ(window_.status, "Password olvidado");
        EXPECT_TRUE(v_->state().crypto.folderPassword.empty());
        EXPECT_TRUE(v_->state().crypto.wrongPassword);
        EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(", ").toStdString();
        EXPECT_EQ(v_->video().waitMode(), viewer::WaitMode::Off);
    }
    window_.decryptAnswers = {ok("clave")};
    select("e.avi_");
    EXPECT_EQ(window_.calls.count("decrypt prompt"), 4);
    EXPECT_EQ(player_.calls.last(), "device:" + folder_ + "e.avi_");
}

// The player fails on the medium while it is checked: the fallback to a
// temporary file waits for the check, and comes once the check matched.
TEST_F(LongVideo, PlayerFailureDuringTheCheckWaitsForIt) {
    window_.decryptAnswers = {ok("clave")};
    reportOnDevice(platform::kOpenUndefined);
    select("g.avi_");
    EXPECT_EQ(waitWhenReported_, viewer::WaitMode::Decrypt) << "reported while the check was running";
    EXPECT_EQ(player_.calls, QStringList{"device:" + folder_ + "g.avi_"}) << "nothing written before the match";
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(", ").toStdString();
    QTest::qWait(50);
    while (v_->video().waitMode() != viewer::WaitMode::Off) QTest::qWait(20);
    ASSERT_EQ(player_.calls.size(), 2);
    const QString temporary = player_.calls[1].mid(4);
    EXPECT_TRUE(temporary.startsWith(root_ + "run/telvarin/msidtf")) << temporary.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &st), 0);
    EXPECT_EQ(st.st_size, 24 << 20) << "the whole video, written after the match";
}

// A medium the player cannot open from memory comes from a private temporary
// file, which the sweep spares while it is held and removes afterwards.
TEST_F(Video, TemporaryFileWhenMemoryFailsAndItsSweep) {
    // A leftover of an earlier run, removed by the first sweep.
    const QString leftover = root_ + "run/telvarin/msidtf12.avi";
    touch(leftover);
    window_.decryptAnswers = {ok("clave")};
    select("e.avi_");
    player_.report(platform::kOpenUndefined);  // not from memory
    QTest::qWait(200);
    while (v_->video().waitMode() != viewer::WaitMode::Off) QTest::qWait(20);
    ASSERT_EQ(player_.calls.size(), 2);
    const QString temporary = player_.calls[1].mid(4);
    EXPECT_TRUE(temporary.startsWith(root_ + "run/telvarin/msidtf")) << temporary.toStdString();
    EXPECT_TRUE(temporary.endsWith(".avi"));
    QFile f(temporary);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), plain_);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    v_->SweepTempFiles(false);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(temporary)) << "held by the player";
    EXPECT_TRUE(v_->state().crypto.tempFilesPending);
    select("a.jpg");  // the player lets go
    v_->SweepTempFiles(false);
    EXPECT_FALSE(QFile::exists(temporary));
    EXPECT_FALSE(v_->state().crypto.tempFilesPending);
}

TEST_F(Video, FullDiskEndsTheWaitAndPlaysNothing) {
    window_.decryptAnswers = {ok("clave")};
    select("e.avi_");
    rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    player_.report(platform::kOpenUndefined);
    QTest::qWait(200);
    while (v_->video().waitMode() != viewer::WaitMode::Off) QTest::qWait(20);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(player_.calls.size(), 1) << "nothing more was handed to the player";
    EXPECT_TRUE(window_.status.startsWith("No se pudo escribir el archivo temporal: ")) << window_.status.toStdString();
    EXPECT_EQ(v_->state().view.contentKind, ContentKind::None);
    EXPECT_TRUE(privateFiles().isEmpty()) << privateFiles().join(", ").toStdString();
}

TEST_F(Video, F11StretchesTheVideoNotThePicturesFit) {
    select("v3.avi");
    player_.report(platform::kOpenMediaOpen);
    v_->keyDown(Qt::Key_F11, Qt::NoModifier);
    EXPECT_TRUE(player_.stretchToFit());
    EXPECT_FALSE(v_->state().view.fitOverride);
    v_->keyDown(Qt::Key_F11, Qt::NoModifier);
    EXPECT_FALSE(player_.stretchToFit());
}

TEST_F(Video, SpinnerTurnsOneWayWhileSettlingAndTheOtherWhileDecrypting) {
    auto& video = v_->video();
    video.ShowWait(viewer::WaitMode::Settle);
    EXPECT_EQ(v_->TimWaitCursor->interval(), 80);
    const int start = video.spinnerPosition();
    video.TimWaitCursorTimer();
    EXPECT_EQ(video.spinnerPosition(), (start + 11) % 12);
    EXPECT_EQ(window_.video.waitColour, QColor(240, 240, 240)) << "the area's colour while no video shows";
    video.ShowWait(viewer::WaitMode::Decrypt);
    EXPECT_EQ(v_->TimWaitCursor->interval(), 50);
    video.TimWaitCursorTimer();
    video.TimWaitCursorTimer();
    EXPECT_EQ(video.spinnerPosition(), (start + 1) % 12);
    window_.video.playerPanel = true;
    video.ShowWait(viewer::WaitMode::Decrypt);
    EXPECT_EQ(window_.video.waitColour, QColor(Qt::black)) << "black over a video";
    video.ShowWait(viewer::WaitMode::Off);
    EXPECT_FALSE(v_->TimWaitCursor->isActive());
    EXPECT_FALSE(window_.video.waitShown);
}

} // namespace
