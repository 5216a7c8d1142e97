#include "app/frm_viewer.h"

#include <algorithm>
#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QCheckBox>
#include <QClipboard>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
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
#include <QInputDialog>
#include <QStandardPaths>

#include "app/folder_progress.h"
#include "app/frm_ask.h"
#include "app/frm_config.h"
#include "app/viewer_messages.h"
#include "browser/listing.h"
#include "browser/search_filter.h"
#include "crypto/commands/forms/frm_ask_password.h"
#include "crypto/commands/forms/frm_ask_un_password.h"
#include "editing/widgets/frm_ajustar_brillo.h"
#include "metadata/widgets/frm_show_exif_info.h"
#include "viewer/widgets/picture_widget.h"
#include "viewer/widgets/wait_panel.h"
#include "viewer/video_opening.h"
#include "crypto/commands/forms/frm_cambiar_password.h"
#include "platform/native_path.h"
#include "platform/desktop/desktop_icon_provider.h"
#include "platform/desktop/folder_chooser.h"
#include "platform/desktop/lazy_media_player.h"
#include "platform/desktop/tray_icon.h"

namespace telvarin {
namespace {

constexpr char kApplicationTitle[] = "Telvarin Graphic Viewer";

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

// The window port: plain orders to the widgets; every decision is the
// controller's.
class TfrmViewer::WindowAdapter final : public WindowPort {
public:
    explicit WindowAdapter(TfrmViewer& w) : w_(w) {}

    bool isShown() const override { return w_.isVisible() && !w_.isMinimized(); }

    void showAndActivate() override {
        // Back as it was: out of the task bar if minimised, but a maximised
        // window stays maximised (leaving full screen comes here too).
        w_.setWindowState(w_.windowState() & ~Qt::WindowMinimized);
        w_.show();
        w_.raise();
        w_.activateWindow();
    }

    void hideToTray(bool trayAvailable, bool showPlayer) override {
        w_.Panel->setVisible(false);
        w_.lvArchivos->setVisible(false);
        w_.pnlWMP->setVisible(false);
        // The caption is emptied while hiding, so that the task switcher never
        // shows the name of the file that was on screen.
        const QString caption = w_.windowTitle();
        w_.setWindowTitle(QString());
        w_.repaint();
        if (trayAvailable) w_.hide();
        else w_.showMinimized();  // no notification area: stay reachable from the task bar
        w_.Panel->setVisible(true);
        w_.lvArchivos->setVisible(true);
        if (showPlayer) w_.pnlWMP->setVisible(true);
        w_.setWindowTitle(caption);
    }

    void setCaption(const QString& caption) override { w_.setWindowTitle(caption); }
    QRect frameRect() const override { return w_.frameGeometry(); }
    QPoint pointerPos() const override { return QCursor::pos(); }

    WindowPlacement placement() const override {
        WindowPlacement p;
        // A maximised, minimised or full-screen window is saved where it
        // returns to. normalGeometry() is the client area: its frame corner is
        // found with the frame's current margins, so that the next start puts
        // the frame where it was and not a title bar lower.
        QRect client = w_.geometry();
        if (w_.isMaximized() || w_.isMinimized() || w_.isFullScreen()) {
            const QRect normal = w_.normalGeometry();
            if (normal.isValid()) client = normal;
        }
        const QPoint frameOffset = w_.geometry().topLeft() - w_.frameGeometry().topLeft();
        p.left = client.left() - frameOffset.x();
        p.top = client.top() - frameOffset.y();
        p.width = client.width();
        p.height = client.height();
        p.splitterWidth = w_.splitterWidth_;
        p.maximized = w_.isMaximized();
        return p;
    }

    void applyPlacement(const WindowPlacement& p) override {
        w_.move(p.left, p.top);
        w_.resize(p.width, p.height);
        w_.splitterWidth_ = std::max(p.splitterWidth, kMinListSideWidth);
        const int handle = w_.Splitter->handleWidth();
        w_.Splitter->setSizes({std::max(1, p.width - 2 - handle - w_.splitterWidth_), w_.splitterWidth_});
        // Shown maximised once it is shown; the rectangle above is the one it
        // comes back to.
        if (p.maximized) w_.setWindowState(w_.windowState() | Qt::WindowMaximized);
    }

    QList<QRect> availableScreenAreas() const override {
        QList<QRect> areas;
        if (const QScreen* primary = QGuiApplication::primaryScreen()) areas << primary->availableGeometry();
        for (const QScreen* s : QGuiApplication::screens())
            if (s != QGuiApplication::primaryScreen()) areas << s->availableGeometry();
        return areas;
    }

    QSize primaryScreenSize() const override {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->size() : QSize();
    }

    bool trayAvailable() const override { return platform::TrayIcon::available(); }
    void showTrayIcon() override { w_.trayIcon_->show(); }
    void removeTrayIcon() override { w_.trayIcon_->remove(); }

    void showError(const QString& text) override {
        QMessageBox::critical(w_.isVisible() ? &w_ : nullptr, QLatin1String(kApplicationTitle), text,
                              QMessageBox::Ok);
    }

    void showWarning(const QString& text) override {
        QMessageBox::warning(w_.isVisible() ? &w_ : nullptr, QLatin1String(kApplicationTitle), text,
                             QMessageBox::Ok);
    }

    void setStatus(const QString& text) override { w_.lblStatusBar->setText(text); }

    void setMenuChecked(MenuCheck item, bool checked) override { w_.menuAction(item)->setChecked(checked); }
    bool menuChecked(MenuCheck item) const override { return w_.menuAction(item)->isChecked(); }
    void setCopyFileHint(const QString& hint) override { w_.sbCopyFile->setToolTip(hint); }
    void setChooseFolderHint(const QString& hint) override { w_.sbChooseFolder->setToolTip(hint); }

    void hideFloatingLabels() override {
        w_.lbFloatingEFIX->hide();
        w_.lbFloatingPos->hide();
    }

    void setSearchBoxVisible(bool visible) override { w_.pnlBusqueda->setVisible(visible); }
    void scrollToRow(int row) override { w_.lvArchivos->scrollTo(w_.lvArchivos->model()->index(row, 0)); }
    void focusList() override { w_.lvArchivos->setFocus(); }
    void setThumbnailView(bool on) override { w_.applyThumbnailView(on); }
    int listColumns() const override { return w_.listColumns(); }

    void sendKeyToList(int key) override {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w_.lvArchivos, &press);
        QCoreApplication::sendEvent(w_.lvArchivos, &release);
    }

    void postKeyToList(int key) override {
        QCoreApplication::postEvent(w_.lvArchivos, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(w_.lvArchivos, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    }

    QString searchText() const override { return w_.edtSearch->text(); }
    void setSearchText(const QString& text) override { w_.edtSearch->setText(text); }

    void setSearchBoxNoMatch(bool noMatch) override {
        QPalette p = w_.edtSearch->palette();
        p.setColor(QPalette::Base, noMatch ? QColor(browser::kSearchNoMatchRed, browser::kSearchNoMatchGreen,
                                                    browser::kSearchNoMatchBlue)
                                           : w_.palette().color(QPalette::Base));
        w_.edtSearch->setPalette(p);
    }

    void selectAllSearchText() override { w_.edtSearch->selectAll(); }
    void focusSearchBox() override { w_.edtSearch->setFocus(); }
    void focusPlayer() override {
        if (w_.WMP) w_.WMP->setFocus();
    }
    bool encryptedButtonDown() const override { return w_.sbListEncrypted->isChecked(); }
    void setEncryptedButtonDown(bool down) override { w_.sbListEncrypted->setChecked(down); }

    void openWithDesktop(const QString& path, const QString& workingFolder) override {
        (void)workingFolder;  // the desktop starts its program in a folder of its own choosing
        QDesktopServices::openUrl(
            QUrl::fromEncoded(QByteArrayLiteral("file://") + platform::encodePath(path).toPercentEncoding("/")));
    }

    std::optional<QString> chooseFolder(const QString& title) override {
        const QString& current = w_.viewer_->state().browser.currentFolder;
        return platform::ChooseFileOrFolder(&w_, title, current.isEmpty() ? QString() : platform::displayText(current));
    }

    browser::BannerLabel* bannerLabel() override { return w_.bannerLabel(); }

    void setPicture(const QImage& image) override { w_.Imagen->setPicture(image); }
    void setPictureTiles(QSize natural, const QList<viewer::PictureTile>& tiles) override {
        w_.Imagen->setTiles(natural, tiles);
    }
    double devicePixelRatio() const override { return w_.Imagen->devicePixelRatioF(); }
    QRect pictureBounds() const override { return w_.Imagen->geometry(); }
    void setPictureBounds(const QRect& bounds) override { w_.Imagen->setGeometry(bounds); }
    void setPictureEnabled(bool enabled) override { w_.Imagen->setEnabled(enabled); }
    QSize pictureAreaSize() const override {
        // In full screen the area is the full-screen window's, shown or not.
        if (w_.isVisible() || w_.Panel->window() != &w_) return w_.Panel->size();
        // Hidden, the splitter has not placed its sides yet: the area they
        // will have, so that a picture opened before the window shows is
        // decoded for the size it is drawn at.
        const int width = w_.width() - 2 - w_.Splitter->handleWidth() - w_.splitterWidth_;
        return QSize(std::max(1, width), std::max(1, w_.height() - 2));
    }
    // Hidden only in full screen (isHidden, not isVisible: the window itself
    // may not be shown yet).
    int statusBarHeight() const override { return w_.pnlStatusBar->isHidden() ? 0 : kStatusBarHeight; }
    QSize screenSize() const override {
        const QScreen* s = w_.screen();
        return s ? s->size() : QSize();
    }
    QString statusText() const override { return w_.lblStatusBar->text(); }
    void setPlayerPanelVisible(bool visible) override { w_.pnlWMP->setVisible(visible); }

    void setLockIcon(bool encryptedName) override {
        w_.imgEncrypted->setVisible(encryptedName);
        if (QAction* a = w_.findChild<QAction*>(QStringLiteral("mnuEncryptFile"))) a->setEnabled(!encryptedName);
        if (QAction* a = w_.findChild<QAction*>(QStringLiteral("mnuDecryptFile"))) a->setEnabled(encryptedName);
    }
    void setEncryptionHint(const QString& hint) override { w_.imgEncrypted->setToolTip(hint); }

    crypto::EncryptPromptAnswer promptEncryptPassword() override {
        crypto::TfrmAskPassword dialog(&w_);
        crypto::EncryptPromptAnswer a;
        a.accepted = dialog.exec() == QDialog::Accepted;
        if (a.accepted) {
            a.password = dialog.password();
            a.noDecrypt = dialog.noDecrypt();
        }
        return a;
    }

    crypto::DecryptPromptAnswer promptDecryptPassword() override {
        crypto::TFrmAskUnPassword dialog(w_.isVisible() ? &w_ : nullptr);
        w_.openPrompts_.push_back(&dialog);
        const crypto::DecryptPromptAnswer a = dialog.ask();
        w_.openPrompts_.removeAll(&dialog);
        return a;
    }

    void beginProgress(const QString& title, int total) override {
        progress_ = std::make_unique<FolderProgress>(QLatin1String(kApplicationTitle), title, total, &w_);
    }
    bool stepProgress(int done) override { return !progress_ || progress_->step(done); }
    void endProgress() override { progress_.reset(); }

    void setClipboardText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }

    bool modalDialogShown() const override { return QApplication::activeModalWidget() != nullptr; }
    bool askOnceDialog(const QString& message, bool& dontAskAgain) override {
        TFrmAsk dialog(message);  // centred on the desktop, not on a hidden window
        const bool yes = dialog.exec() == QDialog::Accepted;
        dontAskAgain = dialog.chkNoPreguntarMas->isChecked();
        return yes;
    }

    QByteArray iconFile(const QString& name) const override {
        QFile f(QStringLiteral(":/telvarin/") + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    std::optional<ConfigValues> showSettingsDialog(int page, const ConfigValues& values, long double nameDeviation,
                                                   bool alphabetical) override {
        TFrmConfig dialog(w_.viewer_->start().programVersion, &w_);
        dialog.setValues(values, nameDeviation, alphabetical);
        dialog.showPage(page == 1 ? TFrmConfig::Page::Help : page == 2 ? TFrmConfig::Page::About : TFrmConfig::Page::First);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.values();
    }

    // File commands.
    void showInformation(const QString& text) override {
        QMessageBox::information(w_.isVisible() ? &w_ : nullptr, QLatin1String(kApplicationTitle), text,
                                 QMessageBox::Ok);
    }
    bool confirmWarning(const QString& text, bool yesByDefault) override {
        return QMessageBox::warning(w_.isVisible() ? &w_ : nullptr, QLatin1String(kApplicationTitle), text,
                                    QMessageBox::Yes | QMessageBox::No,
                                    yesByDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
    }
    std::optional<QString> askText(const QString& caption, const QString& prompt, const QString& preset) override {
        bool ok = false;
        const QString text = QInputDialog::getText(&w_, caption, prompt, QLineEdit::Normal, preset, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    }
    void editSelectedCaption() override { w_.lvArchivos->edit(w_.lvArchivos->currentIndex()); }
    void setListPainting(bool on) override { w_.lvArchivos->setUpdatesEnabled(on); }
    void repaintList() override { w_.lvArchivos->viewport()->update(); }
    void showProgress(int percent) override {
        w_.lblStatusBar->setText(QStringLiteral("%1%").arg(percent));
        w_.lblStatusBar->repaint();
    }
    QString desktopFolder() const override {
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    }

    // The EXIF overlay and window, the brightness dialog.
    QSize setFloatingLabelText(FloatingLabel which, const QString& caption) override {
        QLabel* l = which == FloatingLabel::Exif ? w_.lbFloatingEFIX : w_.lbFloatingPos;
        l->setText(QString(caption).replace(QLatin1String("\r\n"), QLatin1String("\n")));
        l->adjustSize();
        return l->size();
    }
    void showFloatingLabel(FloatingLabel which, QPoint topLeft, bool fullScreenColours) override {
        QLabel* l = which == FloatingLabel::Exif ? w_.lbFloatingEFIX : w_.lbFloatingPos;
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, fullScreenColours ? QColor(192, 192, 192) : QColor(0, 0, 128));
        p.setColor(QPalette::Window, fullScreenColours ? QColor(Qt::black) : w_.palette().color(QPalette::Button));
        l->setPalette(p);
        l->move(topLeft);
        l->show();
        l->raise();
    }
    void showExifWindow(const QString& listing) override { metadata::ShowExifWindow(listing, &w_); }
    bool adjustBrightness(const std::function<void(const editing::BrightnessSettings&)>& preview) override {
        editing::TfrmAjustarBrillo dialog(&w_);
        QObject::connect(&dialog, &editing::TfrmAjustarBrillo::changed, &dialog, preview);
        return dialog.exec() == QDialog::Accepted;
    }

    void leaveFullScreen() override { w_.leaveFullScreenWindow(); }
    void closeToolWindows() override { w_.closeToolWindows(); }
    viewer::ToolWindows& toolWindows() override { return w_.toolWindows(); }
    viewer::VideoWindow& videoWindow() override { return video_; }
    std::optional<crypto::ChangePasswordEntry> promptChangePassword(const QString& folder,
                                                                   const QString& password) override {
        crypto::TfrmCambiarPassword dialog(folder, password, &w_);
        return dialog.ask();
    }
    void abortPasswordPrompts() override {
        for (crypto::TFrmAskUnPassword* d : w_.openPrompts_) d->abort();
    }

private:
    TfrmViewer& w_;
    std::unique_ptr<FolderProgress> progress_;

    // pnlWMP and pnlWait, for the video opening.
    class VideoPanels final : public viewer::VideoWindow {
    public:
        explicit VideoPanels(TfrmViewer& w) : w_(w) {}
        void setPlayerPanelVisible(bool visible) override { w_.pnlWMP->setVisible(visible); }
        bool playerPanelVisible() const override { return w_.pnlWMP->isVisibleTo(w_.Panel); }
        QRect playerPanelRect() const override { return w_.pnlWMP->rect(); }
        QSize pictureAreaSize() const override { return w_.Panel->size(); }
        QColor areaColour() const override { return w_.Panel->palette().color(QPalette::Window); }
        void showWaitPanel(const QRect& bounds, const QColor& colour) override { w_.pnlWait->showAt(bounds, colour); }
        void hideWaitPanel() override { w_.pnlWait->hide(); }
        void setWaitPicture(const QImage& picture) override { w_.pnlWait->setPicture(picture); }

    private:
        TfrmViewer& w_;
    };
    VideoPanels video_{w_};
};

TfrmViewer::TfrmViewer(const ViewerStart& start, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmViewer"));
    setWindowTitle(QLatin1String(kApplicationTitle));
    setWindowIcon(programIcon());
    resize(kDesignClientWidth, kDesignClientHeight);
    buildControls();
    layoutPanel();
    // The open hand over the picture.
    Imagen->setCursor(Qt::OpenHandCursor);

    trayIcon_ = new platform::TrayIcon(windowIcon(), windowTitle(), this);
    buildToolWindows();
    adapter_ = std::make_unique<WindowAdapter>(*this);
    icons_ = std::make_unique<platform::DesktopIconProvider>();
    viewer_ = std::make_unique<Viewer>(start, *adapter_, *icons_);
    viewer_->setPlayer(player_.get());
    connect(trayIcon_, &platform::TrayIcon::doubleClicked, this,
            [this] { postViewerMessage(viewer_.get(), WM_TRAYICON, 0, kTrayLeftDoubleClick); });
    connect(trayIcon_, &platform::TrayIcon::contextRequested, this,
            [this] { postViewerMessage(viewer_.get(), WM_TRAYICON, 0, kTrayRightButtonUp); });

    // The list and its selection live in the folder browser.
    browser::FolderBrowser& browser = viewer_->folderBrowser();
    lvArchivos->setModel(browser.model());
    lvArchivos->setSelectionModel(browser.selection());

    wireControls();
    wireFileCommands();
    wireThumbnails();
    // Figures: the moment each picture, or each new size of it (full screen),
    // is first on screen: "painted <ms since the epoch> <width>x<height>".
    if (const QString log = qEnvironmentVariable("TELVARIN_PAINT_LOG"); !log.isEmpty()) {
        Imagen->setPaintedHook([this, log, key = qint64(0), size = QSize()]() mutable {
            if (Imagen->picture().cacheKey() == key && Imagen->size() == size) return;
            key = Imagen->picture().cacheKey();
            size = Imagen->size();
            QFile f(log);
            if (f.open(QIODevice::Append))
                f.write("painted " + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' ' +
                        QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()) + '\n');
        });
    }
    viewer_->Start();
}

TfrmViewer::~TfrmViewer() {
    viewer_->Shutdown();
    // The list's model and selection belong to the controller, which goes first.
    lvArchivos->setModel(nullptr);
}

Viewer& TfrmViewer::viewer() {
    return *viewer_;
}

QAction* TfrmViewer::menuAction(MenuCheck item) const {
    switch (item) {
    case MenuCheck::AutoHide: return mnuAutoHide;
    case MenuCheck::AutoAjustar: return mnuAutoAjustar;
    case MenuCheck::FindeCarpeta: return mnuFindeCarpeta;
    case MenuCheck::SmartOrder: return mnuSmartOrder;
    case MenuCheck::DateOrder: return mnuOrdenFecha;
    case MenuCheck::CopyMode: return mnuCopyMode;
    case MenuCheck::MoveMode: return mnuMoveMode;
    case MenuCheck::MoveVexingCursor: return mnuMoveVexingCursor;
    case MenuCheck::EXIFinPicture: return mnuEXIFinPicture;
    case MenuCheck::Miniaturas: return mnuMiniaturas;
    }
    return mnuAutoHide;
}

// ---- events ---------------------------------------------------------------

bool TfrmViewer::eventFilter(QObject* watched, QEvent* e) {
    // (The filter sees the panel's events while the list is still being built.)
    if (thumbnailRowsTimer_ && e->type() == QEvent::Resize && watched == lvArchivos->viewport())
        thumbnailRowsTimer_->start();
    if (watched == Splitter->handle(1)) {
        if (e->type() == QEvent::MouseButtonPress) splitterDragged_ = true;
        else if (e->type() == QEvent::MouseButtonRelease) splitterDragged_ = false;
    }
    if (watched == Panel && e->type() == QEvent::Resize) {
        layoutPanel();
        if (viewer_ && !splitterDragged_) viewer_->FormResize();
    }
    if (e->type() == QEvent::Wheel && (watched == Panel || watched == Imagen)) {
        auto* w = static_cast<QWheelEvent*>(e);
        const QPoint inArea = Panel->mapFromGlobal(w->globalPosition().toPoint());
        if (viewer_->FormMouseWheel(w->angleDelta().y(), inArea)) return true;
    }
    if (watched == Panel && e->type() == QEvent::MouseButtonRelease) {
        // A click that the player let through (on the video itself) is no
        // click on the area around the picture: it leaves nothing.
        const auto* m = static_cast<QMouseEvent*>(e);
        const QWidget* hit = Panel->childAt(m->position().toPoint());
        const bool onPlayer = pnlWMP->isVisible() && hit && (hit == pnlWMP || pnlWMP->isAncestorOf(hit));
        if (!onPlayer) viewer_->PanelMouseUp(m->button());
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Keys the caption editor leaves (F-keys) come up to the list: while
        // it is open they only belong to it.
        if (watched == lvArchivos) {
            const bool editing = lvArchivos->indexWidget(lvArchivos->currentIndex()) != nullptr;
            return viewer_->keyDown(k->key(), k->modifiers(), editing);
        }
        if (watched == edtSearch) return viewer_->edtSearchKeyDown(k->key());
    }
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        // The right button on the walk's buttons takes steps of five.
        auto* b = qobject_cast<QWidget*>(watched);
        if (watched == sbMoveNext && b->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
            viewer_->execute(browser::Command::MoveDown5);
            return true;
        }
        if (watched == sbMovePrevious && b->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
            viewer_->execute(browser::Command::MoveUp5);
            return true;
        }
    }
    if (watched == imgQuitarFiltro && e->type() == QEvent::MouseButtonPress) {
        viewer_->execute(browser::Command::HideSearch);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void TfrmViewer::closeEvent(QCloseEvent* e) {
    // Closing the window ends the program (the notification-area icon goes too).
    e->accept();
    viewer_->endProgram();
}

void TfrmViewer::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Restored from the task bar (no notification area): the window is back on
    // screen without a new show event.
    if (e->type() == QEvent::WindowStateChange && isVisible() && !isMinimized()) viewer_->windowShown();
}

void TfrmViewer::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    viewer_->windowShown();
}

} // namespace telvarin
