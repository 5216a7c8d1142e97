#include <gtest/gtest.h>

#include <cmath>

#include <QDataStream>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/desktop/desktop_icon_provider.h"
#include "platform/desktop/folder_chooser.h"
#include "platform/desktop/qt_media_player.h"

namespace {

using namespace telvarin::platform;

TEST(MediaPlayer, DurationText) {
    struct Case {
        const char* name;
        qint64 ms;
        const char* text;
    } cases[] = {
        {"zero", 0, "0:00"},       {"rounds down", 1499, "0:01"}, {"rounds up", 1500, "0:02"},
        {"minutes", 65000, "1:05"}, {"just under an hour", 3599000, "59:59"},
        {"an hour", 3600000, "1:00:00"}, {"hours", 3725000, "1:02:05"}, {"negative", -5, "0:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(durationText(c.ms), QString::fromLatin1(c.text)) << c.name;
}

// A one-second 64x48 video, made by GStreamer's own test source.
QString makeClip(const QTemporaryDir& dir) {
    const QString gst = QStandardPaths::findExecutable("gst-launch-1.0");
    if (gst.isEmpty()) return {};
    const QString path = dir.filePath("clip.avi");
    QProcess p;
    p.start(gst, {"-q", "videotestsrc", "num-buffers=30", "!", "video/x-raw,width=64,height=48,framerate=30/1",
                  "!", "jpegenc", "!", "avimux", "!", "filesink", "location=" + path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return path;
}

// Waits until the spy has seen `value` as the first argument of a signal.
bool waitForValue(QSignalSpy& spy, int value, int timeoutMs) {
    auto seen = [&] {
        for (const auto& args : spy)
            if (args.at(0).toInt() == value) return true;
        return false;
    };
    QElapsedTimer t;
    t.start();
    while (!seen()) {
        if (t.elapsed() > timeoutMs) return false;
        spy.wait(100);
    }
    return true;
}

QList<int> values(const QSignalSpy& spy) {
    QList<int> out;
    for (const auto& args : spy) out << args.at(0).toInt();
    return out;
}

TEST(MediaPlayer, OpensPlaysToTheEndAndReplays) {
    QTemporaryDir dir;
    const QString clip = makeClip(dir);
    ASSERT_FALSE(clip.isEmpty()) << "gst-launch-1.0 could not make the clip";
    QWidget panel;
    auto player = createMediaPlayer(&panel);
    ASSERT_NE(player->widget(), nullptr);
    EXPECT_EQ(player->widget()->parentWidget(), &panel);
    QSignalSpy open(player.get(), &MediaPlayer::openStateChange);
    QSignalSpy play(player.get(), &MediaPlayer::playStateChange);

    player->setUrl(clip);
    EXPECT_EQ(player->url(), clip);
    ASSERT_TRUE(waitForValue(open, kOpenMediaOpen, 10000)) << "open states: " << values(open).size();
    EXPECT_EQ(values(open).first(), kOpenMediaChanging);
    EXPECT_EQ(values(open).count(kOpenMediaOpen), 1);
    EXPECT_EQ(player->durationString(), "0:01");

    player->setVolume(100);
    player->setUiMode("full");
    player->setEnableContextMenu(false);
    player->setPlaylistName(" ");
    player->play();
    ASSERT_TRUE(waitForValue(play, kPlayMediaEnded, 10000));
    EXPECT_TRUE(values(play).contains(kPlayPlaying));
    EXPECT_EQ(player->playState(), kPlayMediaEnded);
    EXPECT_EQ(player->imageSourceWidth(), 64);
    EXPECT_EQ(player->imageSourceHeight(), 48);
    EXPECT_EQ(values(open).count(kOpenMediaOpen), 1) << "open is announced once per address";

    // Playing again after the end starts from the beginning (the replay).
    play.clear();
    player->play();
    ASSERT_TRUE(waitForValue(play, kPlayMediaEnded, 10000));
    EXPECT_EQ(values(play).first(), kPlayPlaying);
    EXPECT_EQ(values(open).count(kOpenMediaOpen), 1);

    player->setUrl(QString());
    EXPECT_EQ(player->openState(), kOpenUndefined);
    EXPECT_EQ(player->imageSourceWidth(), 0);
    EXPECT_EQ(player->durationString(), "");
}

TEST(MediaPlayer, PauseAndKeys) {
    QTemporaryDir dir;
    const QString clip = makeClip(dir);
    ASSERT_FALSE(clip.isEmpty());
    QWidget panel;
    auto player = createMediaPlayer(&panel);
    QSignalSpy open(player.get(), &MediaPlayer::openStateChange);
    QSignalSpy play(player.get(), &MediaPlayer::playStateChange);
    QSignalSpy keys(player.get(), &MediaPlayer::keyDown);
    player->setUrl(clip);
    ASSERT_TRUE(waitForValue(open, kOpenMediaOpen, 10000));
    player->play();
    ASSERT_TRUE(waitForValue(play, kPlayPlaying, 10000));
    player->pause();
    ASSERT_TRUE(waitForValue(play, kPlayPaused, 10000));
    EXPECT_EQ(player->playState(), kPlayPaused);

    QKeyEvent press(QEvent::KeyPress, Qt::Key_F11, Qt::ShiftModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(player->widget(), &press);
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.at(0).at(0).toInt(), int(Qt::Key_F11));
    EXPECT_EQ(keys.at(0).at(1).toInt(), kShiftShift | kShiftAlt);

    player->stop();
    ASSERT_TRUE(waitForValue(play, kPlayStopped, 10000));
    EXPECT_EQ(values(open).count(kOpenMediaOpen), 1) << "stopping does not announce open again";

    // The same file opened again after a stop is opened again: the viewer
    // starts playing on "open", so it must come every time.
    open.clear();
    player->setUrl(clip);
    ASSERT_TRUE(waitForValue(open, kOpenMediaOpen, 10000));
}

// The arrows belong to the viewer's key map: a click on the transport bar must
// leave the keyboard with the list or with the player, which hands its keys on
// (keyDown), never with a slider that would seek on them.
TEST(MediaPlayer, TransportBarTakesNoFocus) {
    QWidget window;
    window.resize(400, 300);
    auto* list = new QWidget(&window);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setGeometry(0, 0, 100, 300);
    QWidget panel(&window);
    panel.setGeometry(100, 0, 300, 300);
    auto player = createMediaPlayer(&panel);
    player->setObjectRects(QRect(0, 0, 300, 300));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    list->setFocus();
    auto* bar = player->widget()->findChild<QWidget*>(QStringLiteral("WMPControls"));
    ASSERT_NE(bar, nullptr);
    const auto controls = bar->findChildren<QWidget*>();
    ASSERT_FALSE(controls.isEmpty());
    QSignalSpy keys(player.get(), &MediaPlayer::keyDown);
    for (QWidget* c : controls) {
        const char* kind = c->metaObject()->className();
        EXPECT_EQ(c->focusPolicy(), Qt::NoFocus) << kind;
        list->setFocus();
        QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus == list || focus == player->widget()) << "after a click on " << kind;
        keys.clear();
        QTest::keyClick(focus, Qt::Key_Down);
        if (focus == player->widget()) {
            EXPECT_EQ(keys.count(), 1) << "the player hands the key on";
        }
    }
}

// A third of a second of a 440 Hz tone, 8 kHz, 16-bit mono PCM.
QString makeTone(const QTemporaryDir& dir) {
    const quint32 rate = 8000, samples = rate / 3;
    QByteArray pcm;
    QDataStream out(&pcm, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (quint32 i = 0; i < samples; ++i) out << qint16(8000.0 * std::sin(2 * M_PI * 440.0 * i / rate));
    QByteArray wav;
    QDataStream h(&wav, QIODevice::WriteOnly);
    h.setByteOrder(QDataStream::LittleEndian);
    h.writeRawData("RIFF", 4);
    h << quint32(36 + pcm.size());
    h.writeRawData("WAVEfmt ", 8);
    h << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    h.writeRawData("data", 4);
    h << quint32(pcm.size());
    const QString path = dir.filePath("tono.wav");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(wav + pcm);
    return path;
}

TEST(MediaPlayer, SoundHasNoPictureSizeAndEnds) {
    QTemporaryDir dir;
    const QString tone = makeTone(dir);
    ASSERT_FALSE(tone.isEmpty());
    QWidget panel;
    auto player = createMediaPlayer(&panel);
    QSignalSpy open(player.get(), &MediaPlayer::openStateChange);
    QSignalSpy play(player.get(), &MediaPlayer::playStateChange);
    player->setUrl(tone);
    ASSERT_TRUE(waitForValue(open, kOpenMediaOpen, 10000));
    player->play();
    ASSERT_TRUE(waitForValue(play, kPlayMediaEnded, 10000)) << "play states: " << values(play).size();
    EXPECT_EQ(player->imageSourceWidth(), 0);
    EXPECT_EQ(player->imageSourceHeight(), 0);
    EXPECT_EQ(player->durationString(), "0:00");
}

TEST(MediaPlayer, BrokenFileIsNotOpened) {
    QTemporaryDir dir;
    const QString path = dir.filePath("roto.avi");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'z'));
    f.close();
    QWidget panel;
    auto player = createMediaPlayer(&panel);
    QSignalSpy open(player.get(), &MediaPlayer::openStateChange);
    player->setUrl(path);
    ASSERT_TRUE(waitForValue(open, kOpenUndefined, 10000));
    EXPECT_FALSE(values(open).contains(kOpenMediaOpen));
}

TEST(MediaPlayer, NullPlayerHoldsProperties) {
    NullMediaPlayer p;
    p.setUrl("/a.mp4");
    p.setVolume(150);
    p.setStretchToFit(true);
    EXPECT_EQ(p.url(), "/a.mp4");
    EXPECT_EQ(p.volume(), 100);
    EXPECT_TRUE(p.stretchToFit());
    EXPECT_EQ(p.playState(), kPlayUndefined);
    EXPECT_EQ(p.widget(), nullptr);
}

// The folder browser chooses a file as well as a folder: a file opens with its
// folder listed, as the folder chooser of the browser promises.
TEST(FolderChooser, TakesAFileOrAFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.path() + "/c.jpg");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir("sub");
    for (const QString& typed : {QStringLiteral("c.jpg"), QStringLiteral("sub")}) {
        SCOPED_TRACE(typed.toStdString());
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d || clicked) return;
            clicked = true;
            d->findChild<QLineEdit*>("fileNameEdit")->setText(typed);
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
            QTimer::singleShot(500, d, [d] { d->reject(); });  // not taken: end the test, not hang
        });
        poll.start(20);
        const auto chosen = ChooseFileOrFolder(nullptr, "Elegir", dir.path());
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, dir.path() + "/" + typed);
    }
}

} // namespace

namespace telvarin::platform {
namespace {

TEST(DesktopIcons, EveryExistingPathGetsAnIcon) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QFile f(tmp.path() + "/a.unknownextension");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    DesktopIconProvider provider;
    for (const QString& path : {tmp.path(), f.fileName()}) {
        const QIcon icon = provider.smallIcon(path);
        EXPECT_FALSE(icon.pixmap(16).isNull()) << path.toStdString();
    }
}

} // namespace
} // namespace telvarin::platform
