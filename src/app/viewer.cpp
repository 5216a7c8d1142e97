#include "app/viewer.h"

#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>

#include "app/viewer_editing.h"
#include "app/viewer_files.h"
#include "app/viewer_fullscreen.h"
#include "app/viewer_messages.h"
#include "app/viewer_video.h"
#include "browser/folder_banner.h"
#include "colour/display_colour_stage.h"
#include "browser/listing.h"
#include "crypto/commands/request_service.h"
#include "browser/paths.h"
#include "files/file_commands.h"
#include "platform/file_attributes.h"
#include "platform/folder_watcher.h"
#include "platform/ini_file.h"
#include "platform/media_player.h"
#include "platform/native_path.h"
#include "platform/runtime_paths.h"

namespace telvarin {

Viewer::Viewer(const ViewerStart& start, WindowPort& window, platform::IconProvider& icons, QObject* parent)
    : QObject(parent), start_(start), window_(window) {
    setObjectName(QStringLiteral("Viewer"));
    auto timer = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    Timer1 = timer("Timer1", kTimer1IntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (AutoHideCheck()) HideToTray();
        if (Timer1->isActive()) TrackGesture();  // not for a window that just hid
    });
    TimGarbageCollector = timer("TimGarbageCollector", kGarbageCollectorIntervalMs);
    timMMF = timer("timMMF", kMmfIntervalMs);
    TimWaitCursor = timer("TimWaitCursor", kWaitCursorIntervalMs);

    browser_ = std::make_unique<browser::FolderBrowser>(state_.browser, icons);
    browser_->setHooks(this);
    navigator_ = std::make_unique<browser::Navigator>(state_.browser, *browser_,
                                                      static_cast<browser::NavigationPorts&>(*this));
    search_ = std::make_unique<browser::SearchFilter>(state_.browser, *browser_, static_cast<browser::SearchPorts&>(*this));
    slideshow_ = std::make_unique<browser::Slideshow>(static_cast<browser::SlideshowPorts&>(*this));
    browser::ThumbnailSettings thumbnailSettings;
    thumbnailSettings.cache = {telvarin::thumbnails::DefaultCacheRoot(),
                               QStringLiteral("telvarin-") + (start_.programVersion.isEmpty() ? QStringLiteral("0")
                                                                                              : start_.programVersion),
                               telvarin::thumbnails::DefaultPrivateFolders()};
    thumbnailSettings.workers = std::max(1, QThread::idealThreadCount());
    thumbnails_ = std::make_unique<browser::FolderThumbnails>(state_.browser, *browser_->model(),
                                                              static_cast<browser::ThumbnailPorts&>(*this),
                                                              std::move(thumbnailSettings));
    banner_ = new browser::FolderBanner(this);
    initScreenTools();
    filesPorts_ = std::make_unique<FilesAdapter>(window_, *browser_);
    files_ = std::make_unique<files::FileCommands>(state_.files, state_.browser, *filesPorts_);
    opener_ = std::make_unique<viewer::PictureOpener>(state_.browser, state_.view, state_.crypto, *browser_,
                                                      static_cast<viewer::PicturePorts&>(*this), nullptr,
                                                      start.early.worker);
    // The start file's early decode was made with a colour step of its own
    // for the same display: the window's is that one, so that the opening
    // sees the look it asks for and takes that decode.
    colourStage_ = start.early.colourStage;
    if (!colourStage_)
        colourStage_ = std::make_shared<colour::DisplayColourStage>(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(start_.displayProfile.constData()),
            static_cast<std::size_t>(start_.displayProfile.size())));
    opener_->setColourStage(colourStage_.get());
    connect(opener_.get(), &viewer::PictureOpener::openingFinished, slideshow_.get(),
            &browser::Slideshow::openingFinished);
    opener_->adoptEarlyDecode(start.early.ticket, start.early.path, start.early.area, start.early.look);
    opener_->adoptEarlyDecode(start.early.neighbourTicket, start.early.neighbourPath, start.early.area,
                              start.early.look);
    editPorts_ = std::make_unique<EditingAdapter>(window_);
    edits_ = std::make_unique<editing::EditCommands>(state_.browser, state_.view, state_.files, *browser_, *opener_,
                                                     *editPorts_);
    passwords_ = std::make_unique<crypto::PasswordCommands>(state_.crypto, state_.browser, state_.view, state_.shell,
                                                            *browser_, static_cast<crypto::PasswordPorts&>(*this));
    // Selecting an entry is what opens it.
    connect(browser_.get(), &browser::FolderBrowser::entrySelected, this,
            [this](int row) { opener_->lvArchivosSelectItem(row, true); });
    connect(browser_.get(), &browser::FolderBrowser::selectionLost, this,
            [this] { opener_->lvArchivosSelectItem(-1, false); });
    connect(browser_.get(), &browser::FolderBrowser::walkEnded, this, [this] { walkEnded(); });
    // A slideshow would move the selection under the walk (and list other
    // folders): a folder-wide command ends it.
    connect(browser_.get(), &browser::FolderBrowser::walkStarted, this, [this] {
        if (slideshow_ && slideshow_->running()) slideshow_->stop();
    });
    initVideo();
    nullPlayer_ = std::make_unique<platform::NullMediaPlayer>();
    setPlayer(nullptr);
}

Viewer::~Viewer() {
    Shutdown();
    watcher_.reset();
    browser_->setHooks(nullptr);
}

void Viewer::setPlayer(platform::MediaPlayer* player) {
    platform::MediaPlayer* old = player_;
    player_ = player ? player : nullPlayer_.get();
    opener_->setPlayer(player_);
    connectPlayer(old);
}

void Viewer::Start() {
    if (started_) return;
    started_ = true;

    // 1. Fields. The search box starts hidden, with no filter text.
    state_.shell.monitorCount = std::max(1, static_cast<int>(window_.availableScreenAreas().size()));
    window_.setSearchBoxVisible(false);
    state_.browser.lastFilterText.clear();

    // 2. The notification-area icon.
    window_.showTrayIcon();

    // 3. Prefix of the temporary files, in the private folder, which is made
    // (or refused, when someone else made it) now rather than at its first use.
    state_.crypto.tempPrefix = platform::privateTempFolder() + QStringLiteral("/msidtf");
    QString folderError;
    if (!platform::privateFolder(&folderError))
        std::fprintf(stderr, "telvarin: private folder refused: %s\n", qPrintable(folderError));

    // 5. Settings.
    settings_ = std::make_unique<platform::IniFile>(start_.settingsPath, QLatin1String(kSettingsSection));
    QString error;
    if (!settings_->load(&error)) {
        // Saving defaults over a file we could not read would lose it.
        settingsUnreadable_ = true;
        std::fprintf(stderr, "telvarin: cannot read %s: %s; it will not be overwritten\n",
                     qPrintable(platform::displayText(start_.settingsPath)), qPrintable(error));
    }
    SettingsContext ctx;
    ctx.primaryScreen = window_.primaryScreenSize();
    ctx.programPath = start_.programPath;
    ctx.homeFolder = WithTrailingBackslash(platform::decodePath(qgetenv("HOME")));
    ctx.programVersion = start_.programVersion;
    const LoadedSettings loaded = LoadSettings(*settings_, state_, ctx);
    window_.applyPlacement(BoundedPlacement(loaded.placement, window_.availableScreenAreas()));
    window_.setMenuChecked(MenuCheck::AutoHide, state_.shell.autoHide);
    window_.setMenuChecked(MenuCheck::AutoAjustar, state_.view.autoAjustar);
    window_.setMenuChecked(MenuCheck::FindeCarpeta, state_.browser.continueNextFolder);
    window_.setMenuChecked(MenuCheck::SmartOrder, state_.browser.smartOrder);
    window_.setMenuChecked(MenuCheck::DateOrder, state_.browser.dateOrder);
    window_.setMenuChecked(MenuCheck::CopyMode, state_.files.copyMode);
    window_.setMenuChecked(MenuCheck::MoveMode, !state_.files.copyMode);
    window_.setMenuChecked(MenuCheck::MoveVexingCursor, loaded.modeVexingCursor);
    window_.setMenuChecked(MenuCheck::EXIFinPicture, loaded.exifInPicture);
    SetThumbnailView(state_.browser.thumbnailView);
    window_.setCopyFileHint(CopyButtonHint(state_.files.copyMode, platform::displayText(state_.files.folderDefault)));

    // 9. The offer to install or upgrade, from the event loop: a box shown
    // here would hold up the start behind it.
    QMetaObject::invokeMethod(this, [this] { CheckInstallation(); }, Qt::QueuedConnection);

    // 10.-12. The command line.
    state_.shell.returnPath.clear();
    state_.shell.visiting = false;
    const CommandLine cl = ProcessCommandLine(start_.args, start_.cwd, state_.shell, *this);
    if (cl.anyArgument) state_.shell.showPending = true;

    // 13. The start target: the argument, else the remembered file.
    const QString target = cl.startTarget.value_or(loaded.startTarget);
    if (cl.autorun) AutorunOpen();
    else if (!target.isEmpty() && pathExists(target)) browser_->OpenPath(target);

    // 15. Shown only when started with an argument. Without a notification
    // area a hidden window could never be reached again: it starts minimised.
    if (state_.shell.showPending) ShowFromTray();
    else if (!window_.trayAvailable()) window_.hideToTray(false, false);
    // 14. "-FULLSCREEN", once the window is up: the full-screen window is
    // then the last one raised and stays in front also where no window
    // manager keeps it on top.
    if (cl.fullScreen) switchFullScreen(viewer::FullScreenCause::Button);

    // 16. The temporary-file sweep, and the request socket.
    state_.crypto.tempFilesPending = true;
    TimGarbageCollector->start();
    startVideoServices();
    startDone_ = true;
}

void Viewer::SetThumbnailView(bool on) {
    state_.browser.thumbnailView = on;
    window_.setMenuChecked(MenuCheck::Miniaturas, on);
    thumbnails_->SetActive(on);
    window_.setThumbnailView(on);
    const int row = browser_->selectedRow();
    if (row >= 0) window_.scrollToRow(row);
}

void Viewer::ThumbnailRowsShown(int first, int last, int drawnSide) {
    thumbnails_->SetDrawnSide(drawnSide);
    thumbnails_->SetVisibleRows(first, last);
}

crypto::Password Viewer::rememberedPassword() const {
    return state_.crypto.folderPassword;
}

void Viewer::windowShown() {
    if (!Timer1->isActive()) Timer1->start();
}

void Viewer::ShowFromTray() {
    state_.view.vexingCount = 0;
    state_.shell.showPending = false;
    window_.showAndActivate();
    windowShown();
    const int row = browser_->selectedRow();
    if (row < 0) return;
    if (state_.view.contentKind == ContentKind::Video && player_->playState() == platform::kPlayPaused)
        player_->play();
    else if (state_.view.contentKind == ContentKind::None)
        opener_->lvArchivosSelectItem(row, true);
}

void Viewer::HideToTray() {
    Timer1->stop();
    if (player_->playState() == platform::kPlayPlaying) player_->pause();
    window_.hideToTray(window_.trayAvailable(), state_.view.contentKind == ContentKind::Video);
    window_.closeToolWindows();
    state_.shell.pointerEntered = false;
    window_.abortPasswordPrompts();
}

bool Viewer::AutoHideCheck() {
    return telvarin::AutoHideCheck(state_.shell, state_.view, *this);
}

void Viewer::AutorunOpen() {
    const QString folder = browser::FolderOfPath(start_.programPath);
    if (!folder.isEmpty() && folder != state_.browser.currentFolder) browser_->ListFolder(folder);
    const browser::FileListModel& m = *browser_->model();
    for (int row = m.count() - 1; row >= 0; --row) {
        if (m.entry(row).kind != browser::EntryKind::Folder) continue;
        // Entering the folder: list it and select its first entry.
        browser_->selectRow(row);
        browser_->OpenPath(state_.browser.currentFolder + m.caption(row) + QLatin1Char('/'));
        return;
    }
}

bool Viewer::Shutdown() {
    if (!started_ || shutDown_) return true;
    shutDown_ = true;
    bool saved = true;
    // 1. Settings first, so that nothing below can lose them.
    SaveSettings(*settings_, state_, snapshot(), start_.programVersion);
    QString error;
    if (settingsUnreadable_) {
        saved = false;
    } else if (!settings_->save(&error)) {
        std::fprintf(stderr, "telvarin: cannot save %s: %s\n", qPrintable(platform::displayText(settings_->path())),
                     qPrintable(error));
        saved = false;
    }
    // 2.-3.
    state_.browser.iconKeys.clear();
    state_.browser.ignoredExtensions.clear();
    Timer1->stop();
    TimGarbageCollector->stop();
    // 4.
    window_.removeTrayIcon();
    // 5.
    const int ps = player_->playState();
    if (ps == platform::kPlayPaused || ps == platform::kPlayPlaying) player_->stop();
    player_->setUrl(QString());
    // 6.
    if (state_.view.fullScreen) closeFullScreenWindow();
    // 8. The watcher's thread ends before the program does.
    RestartWatcher(QString());
    // 7. and 9.: the request service, then the forced sweep.
    shutdownVideo();
    return saved;
}

WindowSnapshot Viewer::snapshot() const {
    WindowSnapshot w;
    w.placement = window_.placement();
    w.modeVexingCursor = window_.menuChecked(MenuCheck::MoveVexingCursor);
    w.exifInPicture = window_.menuChecked(MenuCheck::EXIFinPicture);
    if (browser_->selectedRow() >= 0) w.selectedName = browser_->selectedCaption();
    return w;
}

void Viewer::endProgram() {
    Timer1->stop();
    // Queued: the end comes after the event being handled, never inside it.
    QMetaObject::invokeMethod(this, &Viewer::programEndRequested, Qt::QueuedConnection);
}

std::vector<QByteArray> Viewer::takeUnhandledHandovers() {
    ending_ = true;
    QCoreApplication::sendPostedEvents(this, ViewerMessage::eventType());
    // Held back by a walk the end interrupted: a new start opens them too.
    for (QByteArray& payload : handoversAfterWalk_) unhandledHandovers_.push_back(std::move(payload));
    handoversAfterWalk_.clear();
    return std::move(unhandledHandovers_);
}

// ---- messages -------------------------------------------------------------

bool Viewer::event(QEvent* e) {
    if (e->type() == ViewerMessage::eventType()) {
        const auto* m = static_cast<ViewerMessage*>(e);
        if (m->number == WM_TRAYICON) {
            if (m->lParam == kTrayLeftDoubleClick) ShowFromTray();
            else if (m->lParam == kTrayRightButtonUp) endProgram();
        } else {
            handleMessage(m->number, m->wParam, m->payload);
        }
        return true;
    }
    return QObject::event(e);
}

void Viewer::handleMessage(int number, qint64 wParam, const QByteArray& payload) {
    if (ending_) {
        // The loop has stopped: a path handed over now is opened by a new start.
        if (number == WM_HANDOVER) unhandledHandovers_.push_back(payload);
        return;
    }
    switch (number) {
    case WM_HANDOVER:
        if (browser_->walking()) handoversAfterWalk_.push_back(payload);
        else HandOver(platform::decodePath(payload), state_.shell, *this);
        break;
    case WM_PAGEUP_AGAIN:
        pageAgain(Qt::Key_PageUp, wParam);
        break;
    case WM_PAGEDOWN_AGAIN:
        pageAgain(Qt::Key_PageDown, wParam);
        break;
    case WM_CHECK_FULLSCREEN:
        checkFullScreen();
        break;
    case WM_REPLAY:
        // In a slideshow a video's end moves the show on instead.
        if (!slideshow_->running()) player_->play();
        break;
    case WM_FOLDER_CHANGED:
        if (browser_->walking()) relistAfterWalk_ = true;
        else if (captionEditing_) relistAfterEditing_ = true;
        else browser_->RelistKeepingSelection();
        break;
    default:
        break;
    }
}

void Viewer::walkEnded() {
    // Posted again rather than handled here: the command that walked is
    // still finishing on the stack below.
    if (relistAfterWalk_) {
        relistAfterWalk_ = false;
        postViewerMessage(this, WM_FOLDER_CHANGED);
    }
    for (QByteArray& payload : handoversAfterWalk_) postViewerMessage(this, WM_HANDOVER, 0, 0, std::move(payload));
    handoversAfterWalk_.clear();
}

void Viewer::pageAgain(int key, qint64 postedIndex) {
    const int row = browser_->selectedRow();
    if (row != postedIndex) return;
    if (key == Qt::Key_PageUp && row <= 0) return;
    if (key == Qt::Key_PageDown && row >= browser_->model()->count() - 1) return;
    window_.sendKeyToList(key);
}

void Viewer::checkFullScreen() {
    // A slideshow passes folder entries on its way: it keeps full screen.
    if (slideshow_->running()) return;
    switchFullScreen(viewer::FullScreenCause::CheckMessage);
}

void Viewer::leaveFullScreen() {
    SetFullScreen(false);
}

// ---- ShellPorts -----------------------------------------------------------

bool Viewer::pathExists(const QString& path) {
    return platform::isFolder(path) || platform::isExistingFile(path);
}

void Viewer::showError(const QString& text) {
    // From the event loop: a box opened while the window is still being built
    // would hold everything behind it.
    QMetaObject::invokeMethod(this, [this, text] { window_.showError(text); }, Qt::QueuedConnection);
}

void Viewer::openPath(const QString& path) {
    browser_->OpenPath(path);
}

QString Viewer::currentPosition() {
    return state_.browser.currentFolder + (browser_->selectedRow() >= 0 ? browser_->selectedCaption() : QString());
}

QRect Viewer::windowRect() {
    return window_.frameRect();
}

QPoint Viewer::pointerPos() {
    return window_.pointerPos();
}

// ---- ListingHooks ---------------------------------------------------------

void Viewer::leavingFolder() {
    passwords_->LeavingFolder();
}

void Viewer::hideFloatingLabels() {
    window_.hideFloatingLabels();
}

void Viewer::showingFolder(const QString& folder) {
    showFolderBanner(folder);
}

void Viewer::setChooseFolderHint(const QString& hint) {
    window_.setChooseFolderHint(platform::displayText(hint));
}

void Viewer::setWindowCaption(const QString& caption) {
    const QString shown = platform::displayText(caption);
    window_.setCaption(shown);
    if (!start_.captionLog.isEmpty()) {
        QFile f(start_.captionLog);
        if (f.open(QIODevice::Append)) f.write(shown.toUtf8() + '\n');
    }
}

void Viewer::setSmartOrderChecked(bool checked) {
    window_.setMenuChecked(MenuCheck::SmartOrder, checked);
}

void Viewer::scrollToRow(int row) {
    window_.scrollToRow(row);
}

void Viewer::focusListIfShown() {
    if (window_.isShown() && !state_.view.fullScreen) window_.focusList();
}

} // namespace telvarin
