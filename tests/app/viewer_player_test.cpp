// Real clips made here with GStreamer (a video, a sound file whose header
// gives its length, and the same encrypted) played through the controller by the Qt Multimedia player: the
// open state's status line, the end and the replay, and encrypted media
// played from memory. Skipped without gst-launch-1.0.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include "browser/listing.h"
#include "crypto/container.h"
#include "platform/desktop/qt_media_player.h"
#include "platform/media_player.h"
#include "viewer_test_support.h"

namespace {

using namespace telvarin;
using namespace telvarin::test;

bool gst(const QStringList& pipeline) {
    const QString exe = QStandardPaths::findExecutable("gst-launch-1.0");
    if (exe.isEmpty()) return false;
    QProcess p;
    p.start(exe, QStringList{"-q"} + pipeline);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

class Player : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        runtime_.emplace(root_ + "run");
        folder_ = root_ + "media/";
        QDir().mkpath(folder_);
        touch(folder_ + "a.jpg");
        if (!gst({"videotestsrc", "num-buffers=30", "!", "video/x-raw,width=64,height=48,framerate=30/1", "!",
                  "jpegenc", "!", "avimux", "!", "filesink", "location=" + folder_ + "clip.avi"}) ||
            !gst({"audiotestsrc", "num-buffers=60", "!", "audioconvert", "!", "lamemp3enc", "!", "xingmux", "!", "filesink",
                  "location=" + folder_ + "tono.mp3"}))
            GTEST_SKIP() << "gst-launch-1.0 cannot make the clips";
        for (const char* name : {"clip.avi", "tono.mp3"}) {
            ASSERT_TRUE(QFile::copy(folder_ + name, folder_ + "cifrado-" + name));
            const auto r = crypto::CryptFile(QFile::encodeName(folder_ + "cifrado-" + name).toStdString(),
                                             crypto::Password::FromCp1252("clave"), crypto::Direction::Encrypt, false);
            ASSERT_EQ(r.outcome, crypto::CryptOutcome::Done);
        }
        writeSettings("[QWXSettings]\nIgnorateFileEXT=.DAT\n");
        start_.args = {folder_ + "a.jpg"};
        v_ = started();
        player_ = platform::createMediaPlayer(&panel_);
        v_->setPlayer(player_.get());
    }
    void TearDown() override {
        if (v_) v_->Shutdown();
        v_.reset();
        player_.reset();
        ViewerTest::TearDown();
    }

    std::optional<PrivateRuntimeFolder> runtime_;
    QString folder_;
    QWidget panel_;
    std::unique_ptr<platform::MediaPlayer> player_;
    std::unique_ptr<Viewer> v_;
};

TEST_F(Player, PlaysToTheEndAndAgainPlainOrEncrypted) {
    struct Case {
        const char* name;
        const char* status;  // a pattern
        bool fromMemory;
    } cases[] = {
        {"clip.avi", R"(^Video \(64x48  0:01\) \(Size=\d+k\)$)", false},
        {"tono.mp3", R"(^Video \(0x0  0:0[12]\) \(Size=\d+k\)$)", false},
        {"cifrado-clip.avi_", R"(^Video \(64x48  0:01\) \(Size=\d+k\)$)", true},
        {"cifrado-tono.mp3_", R"(^Video \(0x0  0:0[12]\) \(Size=\d+k\)$)", true},
    };
    window_.decryptAnswers = {[] {
        crypto::DecryptPromptAnswer a;
        a.result = crypto::DecryptPromptResult::Ok;
        a.password = "clave";
        return a;
    }()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        v_->folderBrowser().OpenPath(folder_ + c.name);
        ASSERT_TRUE(QTest::qWaitFor([&] { return player_->openState() == platform::kOpenMediaOpen; }, 15000))
            << "open state " << player_->openState();
        // The size comes with the first frame and some durations only once
        // the medium plays: the line is brought up to date as they arrive.
        const QRegularExpression status(c.status);
        EXPECT_TRUE(QTest::qWaitFor([&] { return status.match(window_.status).hasMatch(); }, 5000))
            << window_.status.toStdString();
        EXPECT_EQ(player_->playsFromDevice(), c.fromMemory);
        EXPECT_EQ(player_->volume(), 100);
        // The end, then the replay from the start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return player_->playState() == platform::kPlayMediaEnded; }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return player_->playState() == platform::kPlayPlaying; }, 5000))
            << "played again after its end";
    }
    QDir privateFolder(root_ + "run/telvarin");
    EXPECT_TRUE(privateFolder.entryList({"msidtf*"}, QDir::Files | QDir::Hidden).isEmpty())
        << "encrypted media played from memory";
}

} // namespace
