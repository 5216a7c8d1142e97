// An encrypted video in the real program on a real display (the suite's
// Xvfb): started on the clip, the program asks for the password, the typed
// password makes its frames appear on screen (colour bars made here with
// GStreamer), and once the program has ended no plain copy of the clip is
// left in the private run-time folder, in the clip's folder or in the
// temporary folder.
// Skipped without a display, xdotool, ImageMagick's import or gst-launch-1.0.

#include "e2e_support.h"

#include <unistd.h>

#include <QDirIterator>
#include <QImage>
#include <QStandardPaths>

#include "crypto/container.h"
#include "crypto/password.h"

namespace telvarin::e2e {
namespace {

// The test pattern's six coloured bars, each told by which of its channels
// are strong: yellow, cyan, green, magenta, red and blue. The player's colour
// conversion and the JPEG frames move the levels, never past these bounds.
// White and black are left out: the window has both.
int barOf(QRgb c) {
    int bar = 0;
    for (const int level : {qRed(c), qGreen(c), qBlue(c)}) {
        if (level >= 160) bar = bar * 2 + 1;
        else if (level <= 90) bar *= 2;
        else return 0;
    }
    return bar == 7 ? 0 : bar;  // 1 to 6; 0: no bar's colour
}
constexpr int kBars = 6;

class VideoE2e : public OnDisplay {
protected:
    void SetUp() override {
        OnDisplay::SetUp();
        if (IsSkipped()) return;
        import_ = QStandardPaths::findExecutable("import");
        gst_ = QStandardPaths::findExecutable("gst-launch-1.0");
        if (import_.isEmpty() || gst_.isEmpty()) GTEST_SKIP() << "import or gst-launch-1.0 not installed";
        env_.insert("TELVARIN_STATUS_LOG", root_ + "status.log");
        // No offer to install at start: its box would take the keys.
        writeSettings("[QWXSettings]\nASK_INSTALL=0\n");
    }

    // How many of the test pattern's bars cover at least a few hundred
    // pixels of the window as on screen.
    int barsShown(const QString& window) {
        const QString shot = root_ + "shot.png";
        QFile::remove(shot);
        run(import_, {"-window", window, shot});
        const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
        int counts[kBars + 1] = {};
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) ++counts[barOf(line[x])];
        }
        return static_cast<int>(std::count_if(counts + 1, counts + kBars + 1, [](int n) { return n >= 400; }));
    }

    // Files under `folder` that hold the plain clip, or, in this test's own
    // folders (`ours`, searched all the way down), are named as the
    // program's temporary files.
    QStringList plainCopiesIn(const QString& folder, bool ours, const QByteArray& plain) {
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        ours ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            if (ours && info.fileName().startsWith("msidtf")) {
                found << path;
                continue;
            }
            if (info.size() != plain.size() || info.ownerId() != ::geteuid()) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == plain) found << path;
        }
        return found;
    }

    QString import_, gst_;
};

TEST_F(VideoE2e, EncryptedClipPlaysAfterThePasswordAndLeavesNoPlainCopy) {
    // Three seconds of 100% colour bars, MJPEG in AVI, encrypted; the plain
    // clip is kept only in this test's memory.
    const QString made = root_ + "made.avi";
    QProcess gst;
    gst.start(gst_, {"-q", "videotestsrc", "pattern=smpte100", "num-buffers=90", "!",
                     "video/x-raw,width=320,height=240,framerate=30/1", "!", "jpegenc", "!", "avimux", "!",
                     "filesink", "location=" + made});
    if (!gst.waitForFinished(60000) || gst.exitCode() != 0) GTEST_SKIP() << "gst-launch-1.0 cannot make the clip";
    QFile madeFile(made);
    ASSERT_TRUE(madeFile.open(QIODevice::ReadOnly));
    const QByteArray plain = madeFile.readAll();
    madeFile.close();
    ASSERT_GT(plain.size(), 4096);
    const QString media = root_ + "media/";
    QDir().mkpath(media);
    ASSERT_TRUE(QFile::rename(made, media + "clip.avi"));
    const auto r = crypto::CryptFile(QFile::encodeName(media + "clip.avi").toStdString(),
                                     crypto::Password::FromCp1252("clave"), crypto::Direction::Encrypt, false);
    ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
    ASSERT_FALSE(QFile::exists(media + "clip.avi"));

    startFirst({media + "clip.avi_"});
    const QString prompt = findWindow("Desencriptar Archivo", 15000);
    ASSERT_FALSE(prompt.isEmpty()) << "the decryption prompt; status: " << readAll(root_ + "status.log").toStdString();
    ASSERT_TRUE(focus(prompt));
    type("clave");
    keys({"Return"});

    // Opened by the player: the status line gets the clip's details.
    const QRegularExpression details(R"(^Video \(320x240  0:0[23]\) \(Size=\d+k\)$)");
    ASSERT_TRUE(waitFor([&] {
        for (const QString& line : readAll(root_ + "status.log").split('\n'))
            if (details.match(line).hasMatch()) return true;
        return false;
    }, 30000)) << readAll(root_ + "status.log").toStdString();
    const QString main = findWindow(caption(media + "clip.avi_"), 15000);
    ASSERT_FALSE(main.isEmpty());
    int shown = 0;
    EXPECT_TRUE(waitFor([&] { return (shown = barsShown(main)) == kBars; }, 20000))
        << "bars on screen: " << shown << " of " << kBars;
    endFirst();

    QStringList left = plainCopiesIn(root_, true, plain);  // the private folder and the clip's folder too
    left += plainCopiesIn(QDir::tempPath(), false, plain);
    const QString fallback = QDir::tempPath() + "/telvarin-" + QString::number(::geteuid());
    if (QFileInfo::exists(fallback)) left += plainCopiesIn(fallback, false, plain);
    EXPECT_TRUE(left.isEmpty()) << "plain copies left: " << left.join(", ").toStdString();
}

} // namespace
} // namespace telvarin::e2e
