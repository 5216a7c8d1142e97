#include "app/frm_viewer.h"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "browser/paths.h"
#include "platform/icon_provider.h"
#include "platform/ini_file.h"
#include "platform/media_player.h"
#include "platform/runtime_paths.h"
#include "platform/tray_icon.h"

namespace telvarin {
namespace {

constexpr char kApplicationTitle[] = "Telvarin Graphic Viewer";

QToolButton* toolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                        int size) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);  // flat
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setFixedSize(size, size);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QWidget* panel(QWidget* parent, const char* name) {
    auto* w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel* label(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QAction* checkAction(QObject* parent, const char* name, const QString& caption) {
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    return a;
}

} // namespace

QIcon programIcon() {
    // A framed landscape: the viewer's mark, drawn so that no image file is needed.
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal u = size / 16.0;
        p.setPen(QPen(QColor(40, 60, 90), u));
        p.setBrush(QColor(120, 180, 230));
        p.drawRoundedRect(QRectF(0.5 * u, 1.5 * u, 15 * u, 13 * u), 2 * u, 2 * u);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 210, 60));
        p.drawEllipse(QPointF(11 * u, 5 * u), 1.8 * u, 1.8 * u);
        p.setBrush(QColor(50, 130, 70));
        QPainterPath hills;
        hills.moveTo(1 * u, 14 * u);
        hills.lineTo(6 * u, 7 * u);
        hills.lineTo(9 * u, 11 * u);
        hills.lineTo(11 * u, 9 * u);
        hills.lineTo(15 * u, 14 * u);
        hills.closeSubpath();
        p.drawPath(hills);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

TfrmViewer::TfrmViewer(const ViewerStart& start, QWidget* parent) : QWidget(parent), start_(start) {
    setObjectName(QStringLiteral("frmViewer"));
    setWindowTitle(QLatin1String(kApplicationTitle));
    setWindowIcon(programIcon());
    resize(kDesignClientWidth, kDesignClientHeight);
    if (!start_.captionLog.isEmpty()) {
        connect(this, &QWidget::windowTitleChanged, this, [this](const QString& caption) {
            QFile f(start_.captionLog);
            if (f.open(QIODevice::Append)) f.write(caption.toUtf8() + '\n');
        });
    }
    buildControls();

    // 1. Fields. The search box starts hidden, with no filter text.
    state_.monitorCount = static_cast<int>(QGuiApplication::screens().size());
    if (state_.monitorCount < 1) state_.monitorCount = 1;
    pnlBusqueda->hide();
    state_.lastFilterText.clear();

    // 2. The notification-area icon; its tip is the caption at start.
    trayIcon_ = new platform::TrayIcon(windowIcon(), windowTitle(), this);
    connect(trayIcon_, &platform::TrayIcon::doubleClicked, this,
            [this] { postViewerMessage(this, WM_TRAYICON, 0, kTrayLeftDoubleClick); });
    connect(trayIcon_, &platform::TrayIcon::contextRequested, this,
            [this] { postViewerMessage(this, WM_TRAYICON, 0, kTrayRightButtonUp); });
    trayIcon_->show();

    // 3. Prefix of the temporary files.
    state_.tempPrefix = platform::privateTempFolder() + QStringLiteral("/msidtf");

    // 5. Settings.
    settings_ = std::make_unique<platform::IniFile>(start_.settingsPath, QLatin1String(kSettingsSection));
    QString error;
    if (!settings_->load(&error)) {
        // Saving defaults over a file we could not read would lose it.
        settingsUnreadable_ = true;
        std::fprintf(stderr, "telvarin: cannot read %s: %s; it will not be overwritten\n",
                     qPrintable(start_.settingsPath), qPrintable(error));
    }
    SettingsContext ctx;
    if (const QScreen* s = QGuiApplication::primaryScreen()) ctx.primaryScreen = s->size();
    ctx.programPath = start_.programPath;
    ctx.homeFolder = WithTrailingBackslash(QDir::homePath());
    ctx.programVersion = start_.programVersion;
    const LoadedSettings loaded = LoadSettings(*settings_, state_, ctx);
    applyPlacement(loaded.placement);
    mnuAutoHide->setChecked(state_.autoHide);
    mnuAutoAjustar->setChecked(state_.autoAjustar);
    mnuFindeCarpeta->setChecked(state_.continueNextFolder);
    mnuSmartOrder->setChecked(state_.smartOrder);
    mnuCopyMode->setChecked(state_.copyMode);
    mnuMoveMode->setChecked(!state_.copyMode);
    mnuMoveVexingCursor->setChecked(loaded.modeVexingCursor);
    mnuEXIFinPicture->setChecked(loaded.exifInPicture);
    sbCopyFile->setToolTip(CopyButtonHint(state_.copyMode, state_.folderDefault));

    // 6. Layout of the picture area; 7. the open hand over the picture.
    layoutPanel();
    Imagen->setCursor(Qt::OpenHandCursor);

    // 10.-12. The command line.
    state_.returnPath.clear();
    state_.visiting = false;
    const CommandLine cl = ProcessCommandLine(start_.args, start_.cwd, state_, *this);
    if (cl.anyArgument) state_.showPending = true;

    // 13. The start target: the argument, else the remembered file.
    const QString target = cl.startTarget.value_or(loaded.startTarget);
    if (cl.autorun) AutorunOpen();
    else if (!target.isEmpty() && pathExists(target)) browser_->OpenPath(target);

    // 15. Shown only when started with an argument. Without a notification
    // area a hidden window could never be reached again: it starts minimised.
    if (state_.showPending) ShowFromTray();
    else if (!platform::TrayIcon::available()) showMinimized();

    // 16. The temporary-file sweep.
    state_.tempFilesPending = true;
    TimGarbageCollector->start();
}

TfrmViewer::~TfrmViewer() {
    Shutdown();
}

void TfrmViewer::buildControls() {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);  // the 1-pixel border
    outer->setSpacing(0);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(2);
    Splitter->setOpaqueResize(true);  // the sides follow the pointer while dragging
    Splitter->setChildrenCollapsible(false);
    Splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: #d3d3d3; }"));
    outer->addWidget(Splitter);
    buildPanel();
    buildRightSide();
    Splitter->addWidget(Panel);
    Splitter->addWidget(pnlRightContainer);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);
    connect(Splitter, &QSplitter::splitterMoved, this, [this] { splitterWidth_ = pnlRightContainer->width(); });
    buildNonVisual();
}

void TfrmViewer::buildPanel() {
    Panel = panel(this, "Panel");
    Panel->setMinimumWidth(1);
    Panel->installEventFilter(this);

    Imagen = label(Panel, "Imagen");
    Imagen->move(1, 1);

    lbFloatingEFIX = label(Panel, "lbFloatingEFIX");
    lbFloatingEFIX->hide();
    lbFloatingPos = label(Panel, "lbFloatingPos");
    lbFloatingPos->hide();

    pnlStatusBar = panel(Panel, "pnlStatusBar");
    pnlStatusBar->setFixedHeight(kStatusBarHeight);
    auto* sl = new QHBoxLayout(pnlStatusBar);
    sl->setContentsMargins(2, 0, 0, 0);
    sl->setSpacing(2);
    imgStatusBar = label(pnlStatusBar, "imgStatusBar");
    imgStatusBar->setFixedSize(16, 16);
    lblStatusBar = label(pnlStatusBar, "lblStatusBar");
    lblStatusBar->setTextFormat(Qt::PlainText);
    sbSwitchAutoAjustar = toolButton(pnlStatusBar, "sbSwitchAutoAjustar",
                                     QStringLiteral("Cambiar AutoAjustar Solo para esta imagen (F11)"),
                                     QStyle::SP_TitleBarNormalButton, kStatusBarHeight);
    sbFullScreen = toolButton(pnlStatusBar, "sbFullScreen", QStringLiteral("Ver a Pantalla Completa (Shift+Enter)"),
                              QStyle::SP_TitleBarMaxButton, kStatusBarHeight);
    sbListEncrypted = toolButton(pnlStatusBar, "sbListEncrypted",
                                 QStringLiteral("Filtrar archivos encriptados (Alt+F)"),
                                 QStyle::SP_FileDialogContentsView, kStatusBarHeight);
    sbListEncrypted->setCheckable(true);
    sl->addWidget(imgStatusBar);
    sl->addWidget(lblStatusBar, 1);
    sl->addWidget(sbSwitchAutoAjustar);
    sl->addWidget(sbFullScreen);
    sl->addWidget(sbListEncrypted);

    pnlWMP = panel(Panel, "pnlWMP");
    pnlWMP->hide();
    player_ = platform::createMediaPlayer(pnlWMP);
    WMP = player_->widget();

    pnlWait = panel(Panel, "pnlWait");
    imWait = label(pnlWait, "imWait");
    imWait->setAlignment(Qt::AlignCenter);
    pnlWait->hide();
}

void TfrmViewer::buildRightSide() {
    pnlRightContainer = panel(this, "pnlRightContainer");
    pnlRightContainer->setMinimumWidth(kMinListSideWidth);
    auto* h = new QHBoxLayout(pnlRightContainer);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    auto* listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    lvArchivos = new QListView(pnlRightContainer);
    lvArchivos->setObjectName(QStringLiteral("lvArchivos"));
    lvArchivos->setFrameShape(QFrame::NoFrame);
    lvArchivos->setUniformItemSizes(true);
    lvArchivos->setSelectionMode(QAbstractItemView::SingleSelection);
    lvArchivos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvArchivos->setIconSize(QSize(16, 16));
    listColumn->addWidget(lvArchivos, 1);

    pnlBusqueda = panel(pnlRightContainer, "pnlBusqueda");
    pnlBusqueda->setFixedHeight(21);
    auto* sb = new QHBoxLayout(pnlBusqueda);
    sb->setContentsMargins(0, 0, 0, 0);
    sb->setSpacing(1);
    edtSearch = new QLineEdit(pnlBusqueda);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    imgQuitarFiltro = label(pnlBusqueda, "imgQuitarFiltro");
    imgQuitarFiltro->setToolTip(QStringLiteral("Quitar Filtro"));
    imgQuitarFiltro->setPixmap(style()->standardIcon(QStyle::SP_DialogCloseButton).pixmap(16, 16));
    sb->addWidget(edtSearch, 1);
    sb->addWidget(imgQuitarFiltro);
    listColumn->addWidget(pnlBusqueda);
    h->addLayout(listColumn, 1);

    // The tool column: the lock icon at the top, the buttons anchored to the bottom.
    auto* tools = new QVBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    imgEncrypted = label(pnlRightContainer, "imgEncrypted");
    imgEncrypted->setFixedSize(16, 16);
    imgEncrypted->setToolTip(QStringLiteral("El Archivo está Encriptado"));
    imgEncrypted->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    imgEncrypted->hide();
    tools->addWidget(imgEncrypted, 0, Qt::AlignRight);
    tools->addStretch(1);
    QWidget* p = pnlRightContainer;
    const int s = kToolButtonSize;
    sbManipulation = toolButton(p, "sbManipulation", QStringLiteral("Modificar Imagen"), QStyle::SP_BrowserReload, s);
    sbEncrypt = toolButton(p, "sbEncrypt", QStringLiteral("Opciones de Encriptación"), QStyle::SP_DriveNetIcon, s);
    sbChooseFolder = toolButton(p, "sbChooseFolder", QStringLiteral("Cambiar de Carpeta"), QStyle::SP_DirOpenIcon, s);
    sbOptions = toolButton(p, "sbOptions", QStringLiteral("Opciones"), QStyle::SP_FileDialogListView, s);
    sbFolderUp = toolButton(p, "sbFolderUp", QStringLiteral("Subir un Nivel"), QStyle::SP_FileDialogToParent, s);
    sbMovePrevious = toolButton(p, "sbMovePrevious", QString(), QStyle::SP_ArrowUp, s);
    sbMoveNext = toolButton(p, "sbMoveNext", QString(), QStyle::SP_ArrowDown, s);
    sbCopyFile = toolButton(p, "sbCopyFile", QStringLiteral("Copiar a Carpeta Default 1"), QStyle::SP_DialogSaveButton, s);
    for (QToolButton* b : {sbManipulation, sbEncrypt, sbChooseFolder, sbOptions, sbFolderUp, sbMovePrevious,
                           sbMoveNext, sbCopyFile})
        tools->addWidget(b);
    h->addLayout(tools);

    // The list and its selection live in the folder browser.
    icons_ = std::make_unique<platform::DesktopIconProvider>();
    browser_ = std::make_unique<browser::FolderBrowser>(state_, *icons_);
    browser_->setHooks(this);
    lvArchivos->setModel(browser_->model());
    lvArchivos->setSelectionModel(browser_->selection());
}

void TfrmViewer::buildNonVisual() {
    auto timer = [this](const char* name, int interval) {
        auto* t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        return t;
    };
    Timer1 = timer("Timer1", kTimer1IntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    TimGarbageCollector = timer("TimGarbageCollector", kGarbageCollectorIntervalMs);
    timMMF = timer("timMMF", kMmfIntervalMs);
    TimWaitCursor = timer("TimWaitCursor", 100);

    auto menu = [this](const char* name) {
        auto* m = new QMenu(this);
        m->setObjectName(QLatin1String(name));
        return m;
    };
    PopupMenu = menu("PopupMenu");
    PopupEncryptMenu = menu("PopupEncryptMenu");
    PopupManipulation = menu("PopupManipulation");

    DragFilesSrc = new QObject(this);
    DragFilesSrc->setObjectName(QStringLiteral("DragFilesSrc"));

    mnuAutoHide = checkAction(this, "mnuAutoHide", QStringLiteral("&AutoHide"));
    mnuAutoAjustar = checkAction(this, "mnuAutoAjustar", QStringLiteral("AutoAjustar a tamaño de la &ventana"));
    mnuFindeCarpeta = checkAction(this, "mnuFindeCarpeta", QStringLiteral("&Fin de Carpeta sigue en Próxima Carpeta"));
    mnuMoveVexingCursor = checkAction(this, "mnuMoveVexingCursor", QStringLiteral("Correr Cursor cuando moleste"));
    mnuSmartOrder = checkAction(this, "mnuSmartOrder", QStringLiteral("&Ordenar Archivos Inteligentemente"));
    mnuEXIFinPicture = checkAction(this, "mnuEXIFinPicture", QStringLiteral("EXIF in Picture"));
    mnuCopyMode = checkAction(this, "mnuCopyMode", QStringLiteral("Modalidad de Copia de Archivos"));
    mnuMoveMode = checkAction(this, "mnuMoveMode", QStringLiteral("Modalidad de Mover Archivos"));
}

void TfrmViewer::layoutPanel() {
    const int w = Panel->width(), h = Panel->height();
    pnlStatusBar->setGeometry(0, h - kStatusBarHeight, w, kStatusBarHeight);
    // The player panel covers the picture area above the status bar.
    pnlWMP->setGeometry(1, 1, w, h - kStatusBarHeight);
    if (WMP) player_->setObjectRects(QRect(0, 0, pnlWMP->width(), pnlWMP->height()));
    pnlWait->setGeometry(0, 0, w, h - kStatusBarHeight);
    imWait->setGeometry(0, 0, pnlWait->width(), pnlWait->height());
}

void TfrmViewer::applyPlacement(const WindowPlacement& p) {
    move(p.left, p.top);
    resize(p.width, p.height);
    splitterWidth_ = std::max(p.splitterWidth, kMinListSideWidth);
    const int handle = Splitter->handleWidth();
    Splitter->setSizes({std::max(1, p.width - 2 - handle - splitterWidth_), splitterWidth_});
}

WindowSnapshot TfrmViewer::snapshot() const {
    WindowSnapshot w;
    const QRect frame = isMaximized() || isMinimized() || isFullScreen() ? normalGeometry() : QRect();
    if (frame.isValid()) {
        w.placement.top = frame.top();
        w.placement.left = frame.left();
        w.placement.height = frame.height();
        w.placement.width = frame.width();
    } else {
        w.placement.top = y();
        w.placement.left = x();
        w.placement.height = height();
        w.placement.width = width();
    }
    w.placement.splitterWidth = splitterWidth_;
    w.modeVexingCursor = mnuMoveVexingCursor->isChecked();
    w.exifInPicture = mnuEXIFinPicture->isChecked();
    if (browser_->selectedRow() >= 0) w.selectedName = browser_->selectedCaption();
    return w;
}

// ---- operations -----------------------------------------------------------

void TfrmViewer::ShowFromTray() {
    state_.vexingCount = 0;
    state_.showPending = false;
    showNormal();
    raise();
    activateWindow();
    if (browser_->selectedRow() >= 0 && state_.contentKind == ContentKind::Video &&
        player_->playState() == platform::kPlayPaused)
        player_->play();
}

void TfrmViewer::HideToTray() {
    Timer1->stop();
    Panel->setVisible(false);
    lvArchivos->setVisible(false);
    pnlWMP->setVisible(false);
    if (player_->playState() == platform::kPlayPlaying) player_->pause();
    // The caption is emptied while hiding, so that the task switcher never
    // shows the name of the file that was on screen.
    const QString caption = windowTitle();
    setWindowTitle(QString());
    repaint();
    if (platform::TrayIcon::available()) hide();
    else showMinimized();  // no notification area: stay reachable from the task bar
    Panel->setVisible(true);
    lvArchivos->setVisible(true);
    if (state_.contentKind == ContentKind::Video) pnlWMP->setVisible(true);
    setWindowTitle(caption);
    state_.pointerEntered = false;
}

bool TfrmViewer::AutoHideCheck() {
    return telvarin::AutoHideCheck(state_, *this);
}

void TfrmViewer::AutorunOpen() {
    const QString folder = browser::FolderOfPath(start_.programPath);
    if (!folder.isEmpty() && folder != state_.currentFolder) browser_->ListFolder(folder);
    const browser::FileListModel& m = *browser_->model();
    for (int row = m.count() - 1; row >= 0; --row) {
        if (m.entry(row).kind != browser::EntryKind::Folder) continue;
        // Entering the folder: list it and select its first entry.
        browser_->selectRow(row);
        browser_->OpenPath(state_.currentFolder + m.caption(row) + QLatin1Char('/'));
        return;
    }
}

bool TfrmViewer::Shutdown() {
    if (shutDown_) return true;
    shutDown_ = true;
    bool saved = true;
    // 1. Settings first, so that nothing below can lose them.
    SaveSettings(*settings_, state_, snapshot(), start_.programVersion);
    QString error;
    if (settingsUnreadable_) {
        saved = false;
    } else if (!settings_->save(&error)) {
        std::fprintf(stderr, "telvarin: cannot save %s: %s\n", qPrintable(settings_->path()), qPrintable(error));
        saved = false;
    }
    // 2.-3.
    state_.iconKeys.clear();
    state_.ignoredExtensions.clear();
    Timer1->stop();
    TimGarbageCollector->stop();
    // 4.
    trayIcon_->remove();
    // 5.
    const int ps = player_->playState();
    if (ps == platform::kPlayPaused || ps == platform::kPlayPlaying) player_->stop();
    player_->setUrl(QString());
    // 6.
    delete state_.fullScreenWindow;
    state_.fullScreenWindow = nullptr;
    return saved;
}

// ---- ShellPorts -----------------------------------------------------------

bool TfrmViewer::pathExists(const QString& path) {
    return QFileInfo::exists(path);
}

void TfrmViewer::showError(const QString& text) {
    QMessageBox::critical(isVisible() ? this : nullptr, QLatin1String(kApplicationTitle), text, QMessageBox::Ok);
}

void TfrmViewer::openPath(const QString& path) {
    browser_->OpenPath(path);
}

QString TfrmViewer::selectedEntryName() {
    return browser_->selectedRow() >= 0 ? browser_->selectedCaption() : QString();
}

void TfrmViewer::endProgram() {
    Timer1->stop();
    // Queued: the end comes after the event being handled, never inside it.
    QMetaObject::invokeMethod(this, &TfrmViewer::programEndRequested, Qt::QueuedConnection);
}

QRect TfrmViewer::windowRect() {
    return frameGeometry();
}

QPoint TfrmViewer::pointerPos() {
    return QCursor::pos();
}

// ---- ListingHooks ---------------------------------------------------------

void TfrmViewer::hideFloatingLabels() {
    lbFloatingEFIX->hide();
    lbFloatingPos->hide();
}

void TfrmViewer::setChooseFolderHint(const QString& hint) {
    sbChooseFolder->setToolTip(hint);
}

void TfrmViewer::setWindowCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TfrmViewer::setSmartOrderChecked(bool checked) {
    mnuSmartOrder->setChecked(checked);
}

void TfrmViewer::scrollToRow(int row) {
    lvArchivos->scrollTo(browser_->model()->index(row, 0));
}

bool TfrmViewer::windowVisible() const {
    return isVisible();
}

void TfrmViewer::focusList() {
    lvArchivos->setFocus();
}

// ---- events ---------------------------------------------------------------

bool TfrmViewer::event(QEvent* e) {
    if (e->type() == ViewerMessage::eventType()) {
        const auto* m = static_cast<ViewerMessage*>(e);
        handleMessage(m->number, m->wParam, m->lParam, m->payload);
        return true;
    }
    return QWidget::event(e);
}

void TfrmViewer::handleMessage(int number, qint64 wParam, qint64 lParam, const QByteArray& payload) {
    switch (number) {
    case WM_HANDOVER:
        HandOver(QFile::decodeName(payload), state_, *this);
        break;
    case WM_TRAYICON:
        if (lParam == kTrayLeftDoubleClick) ShowFromTray();
        else if (lParam == kTrayRightButtonUp) endProgram();
        break;
    case WM_PAGEUP_AGAIN:
        pageAgain(Qt::Key_PageUp, wParam);
        break;
    case WM_PAGEDOWN_AGAIN:
        pageAgain(Qt::Key_PageDown, wParam);
        break;
    case WM_CHECK_FULLSCREEN: {
        const int row = browser_->selectedRow();
        if (state_.fullScreen && (row < 0 || browser_->model()->entry(row).kind != browser::EntryKind::File)) {
            state_.fullScreen = false;
            showNormal();
        }
        break;
    }
    case WM_REPLAY:
        player_->play();
        break;
    case WM_FOLDER_CHANGED:
        browser_->RelistKeepingSelection();
        break;
    default:
        break;
    }
}

void TfrmViewer::pageAgain(int key, qint64 postedIndex) {
    const int row = browser_->selectedRow();
    if (row != postedIndex) return;
    if (key == Qt::Key_PageUp && row <= 0) return;
    if (key == Qt::Key_PageDown && row >= browser_->model()->count() - 1) return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(lvArchivos, &press);
    QCoreApplication::sendEvent(lvArchivos, &release);
}

void TfrmViewer::Timer1Timer() {
    if (AutoHideCheck()) HideToTray();
}

bool TfrmViewer::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Panel && e->type() == QEvent::Resize) layoutPanel();
    return QWidget::eventFilter(watched, e);
}

void TfrmViewer::closeEvent(QCloseEvent* e) {
    // Closing the window ends the program (the notification-area icon goes too).
    e->accept();
    endProgram();
}

void TfrmViewer::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Restored from the task bar (no notification area): the window is back on
    // screen without a new show event.
    if (e->type() == QEvent::WindowStateChange && isVisible() && !isMinimized() && !Timer1->isActive())
        Timer1->start();
}

void TfrmViewer::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Timer1->start();
}

} // namespace telvarin
