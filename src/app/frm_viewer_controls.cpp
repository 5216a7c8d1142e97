// TfrmViewer's controls, built by name and laid out: the picture panel with
// its status bar and the player's panel, the right side with the search box,
// the list and the tool buttons, and the non-visual pieces.

#include "app/frm_viewer.h"

#include <QAbstractItemView>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/desktop/lazy_media_player.h"
#include "viewer/widgets/picture_widget.h"
#include "viewer/widgets/wait_panel.h"

namespace telvarin {
namespace {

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

} // namespace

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
    Splitter->handle(1)->installEventFilter(this);
    buildNonVisual();
}

void TfrmViewer::buildPanel() {
    Panel = panel(this, "Panel");
    Panel->setMinimumWidth(1);
    Panel->installEventFilter(this);

    Imagen = new viewer::PictureWidget(Panel);
    Imagen->setObjectName(QStringLiteral("Imagen"));
    Imagen->move(1, 1);

    lbFloatingEFIX = label(Panel, "lbFloatingEFIX");
    lbFloatingEFIX->hide();
    lbFloatingPos = label(Panel, "lbFloatingPos");
    lbFloatingPos->hide();
    // The overlay: the desktop's sans-serif at 8 points, opaque.
    for (QLabel* l : {lbFloatingEFIX, lbFloatingPos}) {
        QFont f = l->font();
        f.setStyleHint(QFont::SansSerif);
        f.setPointSize(8);
        l->setFont(f);
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(true);
    }

    pnlStatusBar = panel(Panel, "pnlStatusBar");
    pnlStatusBar->setFixedHeight(kStatusBarHeight);
    // Opaque: a zoomed picture runs under it, and the status stays readable.
    pnlStatusBar->setAutoFillBackground(true);
    auto* sl = new QHBoxLayout(pnlStatusBar);
    sl->setContentsMargins(2, 0, 0, 0);
    sl->setSpacing(2);
    imgStatusBar = label(pnlStatusBar, "imgStatusBar");
    imgStatusBar->setFixedSize(16, 16);
    lblStatusBar = label(pnlStatusBar, "lblStatusBar");
    lblStatusBar->setTextFormat(Qt::PlainText);
    sbSwitchAutoAjustar = toolButton(pnlStatusBar, "sbSwitchAutoAjustar",
                                     tr("Cambiar AutoAjustar Solo para esta imagen (F11)"),
                                     QStyle::SP_TitleBarNormalButton, kStatusBarHeight);
    sbFullScreen = toolButton(pnlStatusBar, "sbFullScreen", tr("Ver a Pantalla Completa (Shift+Enter)"),
                              QStyle::SP_TitleBarMaxButton, kStatusBarHeight);
    sbListEncrypted = toolButton(pnlStatusBar, "sbListEncrypted",
                                 tr("Filtrar archivos encriptados (Alt+F)"),
                                 QStyle::SP_FileDialogContentsView, kStatusBarHeight);
    sbListEncrypted->setCheckable(true);
    sl->addWidget(imgStatusBar);
    sl->addWidget(lblStatusBar, 1);
    // From the right: AutoAjustar at the corner, then full screen, then the filter.
    sl->addWidget(sbListEncrypted);
    sl->addWidget(sbFullScreen);
    sl->addWidget(sbSwitchAutoAjustar);

    pnlWMP = panel(Panel, "pnlWMP");
    pnlWMP->hide();
    player_ = std::make_unique<platform::LazyMediaPlayer>(pnlWMP);
    WMP = player_->widget();

    pnlWait = new viewer::WaitPanel(Panel);
    imWait = pnlWait->imWait;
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
    imgQuitarFiltro->setToolTip(tr("Quitar Filtro"));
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
    imgEncrypted->setToolTip(tr("El Archivo está Encriptado"));
    imgEncrypted->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    imgEncrypted->hide();
    tools->addWidget(imgEncrypted, 0, Qt::AlignRight);
    tools->addStretch(1);
    QWidget* p = pnlRightContainer;
    const int s = kToolButtonSize;
    sbManipulation = toolButton(p, "sbManipulation", tr("Modificar Imagen"), QStyle::SP_BrowserReload, s);
    sbEncrypt = toolButton(p, "sbEncrypt", tr("Opciones de Encriptación"), QStyle::SP_DriveNetIcon, s);
    sbChooseFolder = toolButton(p, "sbChooseFolder", tr("Cambiar de Carpeta"), QStyle::SP_DirOpenIcon, s);
    sbOptions = toolButton(p, "sbOptions", tr("Opciones"), QStyle::SP_FileDialogListView, s);
    sbFolderUp = toolButton(p, "sbFolderUp", tr("Subir un Nivel"), QStyle::SP_FileDialogToParent, s);
    sbMovePrevious = toolButton(p, "sbMovePrevious", QString(), QStyle::SP_ArrowUp, s);
    sbMoveNext = toolButton(p, "sbMoveNext", QString(), QStyle::SP_ArrowDown, s);
    sbCopyFile = toolButton(p, "sbCopyFile", tr("Copiar a Carpeta Default 1"), QStyle::SP_DialogSaveButton, s);
    for (QToolButton* b : {sbManipulation, sbEncrypt, sbChooseFolder, sbOptions, sbFolderUp, sbMovePrevious,
                           sbMoveNext, sbCopyFile})
        tools->addWidget(b);
    h->addLayout(tools);
}

void TfrmViewer::buildNonVisual() {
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

    buildMenus();
}

void TfrmViewer::layoutPanel() {
    const int w = Panel->width(), h = Panel->height();
    pnlStatusBar->setGeometry(0, h - kStatusBarHeight, w, kStatusBarHeight);
    // The player panel covers the picture area above the status bar (the
    // whole area in full screen, where the status bar is hidden).
    const int sh = pnlStatusBar->isHidden() ? 0 : kStatusBarHeight;
    pnlWMP->setGeometry(1, 1, w, h - sh);
    if (WMP) player_->setObjectRects(QRect(0, 0, pnlWMP->width(), pnlWMP->height()));
    // pnlWait is placed by the video opening that shows it.
}

} // namespace telvarin
