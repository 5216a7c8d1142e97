// The thumbnail view in the real program on a display: the arrows walk the
// grid, and the shared cache gets entries for the plain pictures but nothing
// for the encrypted ones shown with their password.

#include <QImage>
#include <QPainter>

#include "crypto/container.h"
#include "e2e_support.h"

namespace telvarin::e2e {
namespace {

class Thumbnails : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        // Outside the temporary folder: the cache keeps no entry for files in there.
        ASSERT_TRUE(pictures_.isValid());
        gallery_ = pictures_.path() + QStringLiteral("/galeria/");
        QDir().mkpath(gallery_);
        for (int i = 1; i <= 12; ++i) {
            QImage image(600, 400, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30 % 360, 200, 230));
            QPainter(&image).drawText(QRect(0, 0, 600, 400), Qt::AlignCenter, QString::number(i));
            ASSERT_TRUE(image.save(gallery_ + QStringLiteral("g%1.jpg").arg(i, 2, 10, QLatin1Char('0')), "JPEG"));
        }
        // A list side wide enough for a grid of several columns.
        writeSettings(QStringLiteral("[QWXSettings]\nMiniaturas=1\nWidth.1=1000\nHeight.1=600\nSplitterWidth.1=640\n"
                                     "ASK_INSTALL=0\n"));
    }

    QString photo(int i) const { return gallery_ + QStringLiteral("g%1.jpg").arg(i, 2, 10, QLatin1Char('0')); }

    // The number of the photo the caption names now, or 0.
    int shownNow() {
        const QStringList lines = readAll(root_ + "captions.log").split('\n', Qt::SkipEmptyParts);
        if (lines.isEmpty()) return 0;
        for (int i = 1; i <= 12; ++i)
            if (lines.last() == caption(photo(i))) return i;
        return 0;
    }

    bool shownBecomes(const std::function<bool(int)>& test) {
        return waitFor([&] { return test(shownNow()); }, 10000);
    }

    QStringList cacheFiles(const QString& folder) {
        QStringList out;
        for (const QFileInfo& i : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) out << i.fileName();
        return out;
    }

    QTemporaryDir pictures_{QStringLiteral(TELVARIN_BINARY_DIR "/e2e-thumbnails-XXXXXX")};
    QString gallery_;
};

TEST_F(Thumbnails, ArrowsWalkTheGridAndPlainPicturesReachTheSharedCache) {
    startFirst({photo(1)});
    ASSERT_TRUE(captionSeen(caption(photo(1))));
    ASSERT_TRUE(focus(findWindow(caption(photo(1)))));

    keys({"Right"});
    ASSERT_TRUE(shownBecomes([](int n) { return n == 2; })) << "Right: the next entry";
    keys({"Down"});
    int below = 0;
    ASSERT_TRUE(shownBecomes([&](int n) { return (below = n) > 3; })) << "Down: a whole line of the grid, not one entry";
    const int columns = below - 2;
    keys({"Down"});
    EXPECT_TRUE(shownBecomes([&](int n) { return n == std::min(12, below + columns); })) << "the same column below";
    keys({"Up", "Up"});
    EXPECT_TRUE(shownBecomes([](int n) { return n == 2; })) << "and back up";
    keys({"Left"});
    EXPECT_TRUE(shownBecomes([](int n) { return n == 1; })) << "Left: the entry before";

    // Every picture on screen got its entry in the shared cache.
    const QString normal = root_ + "cache/thumbnails/normal";
    EXPECT_TRUE(waitFor([&] { return cacheFiles(normal).size() == 12; }, 15000)) << cacheFiles(normal).join(' ').toStdString();

    // Alt+M goes back to the list, and the setting is saved as it stands.
    keys({"alt+m"});
    keys({"Down"});
    EXPECT_TRUE(shownBecomes([](int n) { return n == 2; })) << "Down in the list: the next entry";
    endFirst();
    EXPECT_EQ(setting("Miniaturas"), QStringLiteral("0"));
}

TEST_F(Thumbnails, EncryptedPicturesShownWithTheirPasswordLeaveTheCacheAlone) {
    const crypto::Password password = crypto::Password::FromCp1252("clave");
    for (int i = 1; i <= 12; ++i) {
        const auto r = crypto::CryptFile(QFile::encodeName(photo(i)).toStdString(), password,
                                         crypto::Direction::Encrypt, false);
        ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
    }
    startFirst({photo(1) + u'_'});
    // The password prompt of the first picture: typed, then the folder shows
    // with the thumbnails made in memory.
    ASSERT_TRUE(focus(findWindow(QStringLiteral("Desencriptar Archivo"))));
    type(QStringLiteral("clave"));
    keys({"Return"});
    ASSERT_TRUE(captionSeen(caption(photo(1) + u'_')));
    ASSERT_TRUE(focus(findWindow(caption(photo(1) + u'_'))));
    keys({"Right", "Right"});
    EXPECT_TRUE(captionSeen(caption(photo(3) + u'_')));
    QThread::msleep(1500);
    endFirst();
    const QString cache = root_ + "cache/thumbnails";
    EXPECT_FALSE(QFileInfo::exists(cache)) << QDir(cache).entryList().join(' ').toStdString();
}

} // namespace
} // namespace telvarin::e2e
