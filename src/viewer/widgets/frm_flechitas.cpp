#include "viewer/widgets/frm_flechitas.h"

#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>

#include "viewer/gesture.h"

namespace telvarin::viewer {
namespace {

constexpr int kButton = 24;

QToolButton* button(QWidget* parent, const char* name, QStyle::StandardPixmap icon, int top) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);  // flat
    b->setIcon(parent->style()->standardIcon(icon));
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(2, top, kButton, kButton);
    return b;
}

} // namespace

TfrmFlechitas::TfrmFlechitas()
    // Frameless: a window manager's frame around 33 x 107 pixels would leave
    // no room for the buttons; the close button stands in for the frame's.
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("frmFlechitas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kQuickButtonsWidth, kQuickButtonsHeight);
    sbFolderUp = button(this, "sbFolderUp", QStyle::SP_FileDialogToParent, 2);
    sbFolderUp->setToolTip(tr("Subir un Nivel"));
    sbMovePrevious = button(this, "sbMovePrevious", QStyle::SP_ArrowUp, 27);
    sbMoveNext = button(this, "sbMoveNext", QStyle::SP_ArrowDown, 52);
    sbCerrar = button(this, "sbCerrar", QStyle::SP_TitleBarCloseButton, kQuickButtonsHeight - kButton - 2);
    connect(sbCerrar, &QToolButton::clicked, this, &QWidget::close);
    sbMovePrevious->installEventFilter(this);
    sbMoveNext->installEventFilter(this);
}

bool TfrmFlechitas::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease) {
        auto* m = static_cast<QMouseEvent*>(e);
        auto* b = static_cast<QWidget*>(watched);
        if (m->button() == Qt::RightButton && b->rect().contains(m->position().toPoint())) {
            if (watched == sbMovePrevious) emit previousRightReleased();
            else emit nextRightReleased();
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace telvarin::viewer
