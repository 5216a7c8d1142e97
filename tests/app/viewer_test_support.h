#pragma once
// The controller's test bench: a recording window (every order the controller
// gives, answered from plain fields) and a fixture with a real folder tree.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

#include "app/viewer.h"
#include "editing/brightness.h"
#include "browser/folder_banner.h"
#include "fake_tool_windows.h"
#include "fake_video_window.h"
#include "platform/icon_provider.h"
#include "platform/ini_file.h"

namespace telvarin::test {

// XDG_RUNTIME_DIR pointed at a private folder (0700) of the test's own while
// this lives: the temporary files and the request socket go there.
class PrivateRuntimeFolder {
public:
    explicit PrivateRuntimeFolder(const QString& folder) : old_(qgetenv("XDG_RUNTIME_DIR")) {
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    ~PrivateRuntimeFolder() {
        if (old_.isNull()) qunsetenv("XDG_RUNTIME_DIR");
        else qputenv("XDG_RUNTIME_DIR", old_);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    QByteArray old_;
};

inline void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class NoIcons final : public platform::IconProvider {
public:
    QIcon smallIcon(const QString&) override { return {}; }
};

// Records what the controller orders; answers from plain fields.
class FakeWindow final : public WindowPort {
public:
    bool isShown() const override { return shown; }
    void showAndActivate() override {
        shown = true;
        calls << "show";
    }
    void hideToTray(bool tray, bool player) override {
        shown = false;
        calls << QStringLiteral("hide(tray=%1,player=%2)").arg(tray).arg(player);
    }
    void setCaption(const QString& c) override { caption = c; }
    QRect frameRect() const override { return {100, 100, 400, 300}; }
    QPoint pointerPos() const override { return pointer; }
    WindowPlacement placement() const override { return placed; }
    void applyPlacement(const WindowPlacement& p) override { placed = p; }
    QList<QRect> availableScreenAreas() const override { return {QRect(0, 0, 1920, 1050)}; }
    QSize primaryScreenSize() const override { return {1920, 1080}; }
    bool trayAvailable() const override { return tray; }
    void showTrayIcon() override { calls << "tray icon"; }
    void removeTrayIcon() override { calls << "tray icon removed"; }
    void showError(const QString& text) override { errors << text; }
    void showWarning(const QString& text) override { warnings << text; }
    void setStatus(const QString& text) override { status = text; }
    void setMenuChecked(MenuCheck item, bool on) override { checks[static_cast<int>(item)] = on; }
    bool menuChecked(MenuCheck item) const override { return checks[static_cast<int>(item)]; }
    void setCopyFileHint(const QString& h) override { copyHint = h; }
    void setChooseFolderHint(const QString&) override {}
    void hideFloatingLabels() override {
        for (Floating& f : floating) f.shown = false;
    }
    void setSearchBoxVisible(bool) override {}
    void scrollToRow(int) override {}
    void focusList() override {}
    void setThumbnailView(bool on) override { thumbnailView = on; }
    int listColumns() const override { return thumbnailView ? gridColumns : 1; }
    void sendKeyToList(int key) override { keys << key; }
    void postKeyToList(int key) override { keys << key; }
    QString searchText() const override { return search; }
    void setSearchText(const QString& t) override { search = t; }
    void setSearchBoxNoMatch(bool) override {}
    void selectAllSearchText() override {}
    void focusSearchBox() override {}
    void focusPlayer() override {}
    bool encryptedButtonDown() const override { return encryptedDown; }
    void setEncryptedButtonDown(bool d) override { encryptedDown = d; }
    void openWithDesktop(const QString& p, const QString&) override { calls << "desktop:" + p; }
    std::optional<QString> chooseFolder(const QString&) override { return std::nullopt; }
    browser::BannerLabel* bannerLabel() override { return banner; }
    void leaveFullScreen() override { calls << "leave full screen"; }
    void closeToolWindows() override { ++toolWindowsClosed; }
    viewer::ToolWindows& toolWindows() override { return tools; }
    void abortPasswordPrompts() override { calls << "abort prompts"; }
    viewer::VideoWindow& videoWindow() override { return video; }
    std::optional<crypto::ChangePasswordEntry> promptChangePassword(const QString& folder,
                                                                   const QString& password) override {
        changePasswordPresets << folder << password;
        return changePasswordAnswer;
    }
    // The picture area and the password prompts.
    void setPicture(const QImage& i) override { picture = i; }
    QRect pictureBounds() const override { return bounds; }
    void setPictureBounds(const QRect& b) override { bounds = b; }
    void setPictureEnabled(bool) override {}
    QSize pictureAreaSize() const override { return {650, 416}; }
    int statusBarHeight() const override { return 18; }
    QSize screenSize() const override { return {1280, 800}; }
    QString statusText() const override { return status; }
    void setPlayerPanelVisible(bool) override {}
    void setLockIcon(bool e) override { lock = e; }
    void setEncryptionHint(const QString& h) override { hint = h; }
    crypto::EncryptPromptAnswer promptEncryptPassword() override {
        calls << "encrypt prompt";
        return encryptAnswer;
    }
    crypto::DecryptPromptAnswer promptDecryptPassword() override {
        calls << "decrypt prompt";
        if (decryptPromptShown) decryptPromptShown();
        if (decryptAnswers.isEmpty()) return {};
        return decryptAnswers.takeFirst();
    }
    void beginProgress(const QString& title, int) override { calls << "progress: " + title; }
    bool stepProgress(int done) override {
        if (progressStep) progressStep(done);
        return done != cancelProgressAt;
    }
    void endProgress() override { calls << "progress end"; }
    void setClipboardText(const QString& t) override { clipboard = t; }
    // Install and settings.
    bool askOnceDialog(const QString& message, bool& dontAskAgain) override {
        offers << message;
        offeredWithWindowShown << shown;
        dontAskAgain = offerDontAskAgain;
        return offerAnswer;
    }
    bool modalDialogShown() const override { return modalShown; }
    QByteArray iconFile(const QString& name) const override { return "<svg id=\"" + name.toUtf8() + "\"/>"; }
    std::optional<ConfigValues> showSettingsDialog(int page, const ConfigValues& v, long double, bool) override {
        settingsPages << page;
        shownConfig = v;
        return configAnswer;
    }
    // File commands.
    void showInformation(const QString& text) override { informations << text; }
    bool confirmWarning(const QString& text, bool yesByDefault) override {
        confirmations << text;
        confirmDefaults << yesByDefault;
        return confirmAnswer;
    }
    std::optional<QString> askText(const QString&, const QString&, const QString&) override { return answer; }
    void editSelectedCaption() override { calls << "edit caption"; }
    void setListPainting(bool on) override { calls << (on ? "list painting on" : "list painting off"); }
    void repaintList() override { calls << "repaint list"; }
    void showProgress(int) override {}
    QString desktopFolder() const override { return desktop; }
    // The EXIF overlay (a label is 6 pixels a character of its longest line
    // and 13 a line), the EXIF window and the brightness dialog.
    QSize setFloatingLabelText(FloatingLabel label, const QString& caption) override {
        Floating& f = floating[static_cast<int>(label)];
        f.caption = caption;
        const QStringList lines = caption.split(QStringLiteral("\r\n"));
        qsizetype longest = 0;
        for (const QString& line : lines) longest = std::max(longest, line.size());
        f.size = QSize(6 * static_cast<int>(longest), 13 * static_cast<int>(lines.size()));
        return f.size;
    }
    void showFloatingLabel(FloatingLabel label, QPoint topLeft, bool fullScreenColours) override {
        Floating& f = floating[static_cast<int>(label)];
        f.shown = true;
        f.at = topLeft;
        f.fullScreenColours = fullScreenColours;
    }
    void showExifWindow(const QString& listing) override { exifWindows << listing; }
    bool adjustBrightness(const std::function<void(const editing::BrightnessSettings&)>& preview) override {
        calls << "brightness dialog";
        for (const editing::BrightnessSettings& s : brightnessSteps) preview(s);
        return brightnessAccepted;
    }

    bool shown = false;
    bool tray = true;
    QPoint pointer;
    WindowPlacement placed;
    bool checks[17] = {};  // by MenuCheck
    bool thumbnailView = false;
    int gridColumns = 4;  // entries on a line of the thumbnail grid
    QString caption, copyHint, status, search;
    QStringList calls, errors, warnings;
    bool encryptedDown = false;
    browser::BannerLabel* banner = nullptr;
    QList<int> keys;
    QStringList informations, confirmations;
    bool confirmAnswer = false;
    QList<bool> confirmDefaults;  // per confirmation: Enter answers Yes
    std::optional<QString> answer;
    QString desktop;
    QImage picture;
    QRect bounds;
    bool lock = false;
    QString hint, clipboard;
    crypto::EncryptPromptAnswer encryptAnswer;
    QList<crypto::DecryptPromptAnswer> decryptAnswers;  // answered in turn; then Cancel
    std::function<void()> decryptPromptShown;           // runs while the prompt would wait
    FakeToolWindows tools{pointer};
    FakeVideoWindow video;
    QStringList changePasswordPresets;  // folder, password of each showing
    std::optional<crypto::ChangePasswordEntry> changePasswordAnswer;
    int toolWindowsClosed = 0;
    QStringList offers;
    QList<bool> offeredWithWindowShown;  // whether the window was up at each offer
    bool offerAnswer = false, offerDontAskAgain = false;
    bool modalShown = false;
    QList<int> settingsPages;
    ConfigValues shownConfig;
    std::optional<ConfigValues> configAnswer;
    struct Floating {
        QString caption;
        QSize size;
        QPoint at;
        bool shown = false;
        bool fullScreenColours = false;
    };
    Floating floating[2];  // lbFloatingEFIX, lbFloatingPos
    QStringList exifWindows;
    QList<editing::BrightnessSettings> brightnessSteps;  // what the dialog's controls go through
    bool brightnessAccepted = true;
    int cancelProgressAt = -1;  // the progress step at which Cancel is pressed
    // Runs at every progress step, where the real box lets the event loop run.
    std::function<void(int done)> progressStep;
};

inline void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path() + QLatin1Char('/');
        for (int i = 1; i <= 40; ++i) touch(root_ + QStringLiteral("fotos/f%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        touch(root_ + "otra/c.jpg");
        start_.cwd = root_;
        start_.programPath = root_ + "bin/telvarin";
        start_.programVersion = "1.2.3.4";
        start_.settingsPath = root_ + "cfg/Telvarin.ini";
        // The user's data folder, and with it the trash that Delete and the
        // edits use, is the test's own.
        oldDataHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_ + "data"));
    }
    void TearDown() override {
        if (oldDataHome_.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", oldDataHome_);
    }

    void writeSettings(const QByteArray& text) {
        QDir().mkpath(root_ + "cfg");
        QFile f(start_.settingsPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QString setting(const QString& key) {
        platform::IniFile ini(start_.settingsPath, "QWXSettings");
        ini.load();
        return ini.read(key).value_or("<missing>");
    }

    // Started, with the start file's picture shown (it is decoded on the
    // worker threads).
    std::unique_ptr<Viewer> started() {
        auto v = std::make_unique<Viewer>(start_, window_, icons_);
        v->Start();
        v->opener().settleWorker();
        return v;
    }

    QString caption(const QString& path) { return QStringLiteral("Telvarin© Graphic Viewer (") + path + ')'; }

    QTemporaryDir dir_;
    QString root_;
    QByteArray oldDataHome_;
    ViewerStart start_;
    FakeWindow window_;
    NoIcons icons_;
};

} // namespace telvarin::test
