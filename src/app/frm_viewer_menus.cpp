// The main window's wiring: the popup menus built from the menu table, and
// every button, the list, the search box and the player connected to the
// controller's commands.

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <string>

#include "app/frm_viewer.h"
#include "app/menus.h"
#include "viewer/widgets/picture_widget.h"
#include "platform/media_player.h"

namespace telvarin {
namespace {

// Calls `seen` for the Print key wherever the keyboard is, and lets every
// event go on. A filter of its own: the window's filter also sits on the
// list, and as the application's filter too it ran each key of the list
// twice (F12 marked and unmarked at once, Delete asked for two files).
class PrintKeyFilter final : public QObject {
public:
    PrintKeyFilter(std::function<void()> seen, QObject* parent) : QObject(parent), seen_(std::move(seen)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) &&
            static_cast<QKeyEvent*>(e)->key() == Qt::Key_Print)
            seen_();
        return false;
    }

private:
    std::function<void()> seen_;
};

} // namespace

using browser::Command;

void TfrmViewer::buildMenus() {
    std::map<std::string, QMenu*> submenus;
    std::map<std::string, QActionGroup*> groups;
    for (const MenuItemSpec& item : MenuItems()) {
        QMenu* menu = item.menu == PopupKind::Options   ? PopupMenu
                      : item.menu == PopupKind::Encrypt ? PopupEncryptMenu
                                                        : PopupManipulation;
        if (item.submenuOf) menu = submenus.at(item.submenuOf);
        QString caption = MenuCaption(item);
        const bool sized = caption.contains(QLatin1String("%1"));
        if (*item.shortcut) caption += QLatin1Char('\t') + QLatin1String(item.shortcut);
        if (item.command == Command::None) {
            // An item that only holds a sub-menu.
            QMenu* sub = menu->addMenu(caption);
            sub->menuAction()->setObjectName(QLatin1String(item.name));
            submenus[item.name] = sub;
        } else {
            QAction* a = menu->addAction(caption);
            a->setObjectName(QLatin1String(item.name));
            a->setCheckable(item.checkable);
            if (item.radioGroup) {
                // Drawn as radio items. Optional exclusion: like any other
                // item, a click's own toggle is undone below and the
                // controller sets the marks, one of the group at a time.
                QActionGroup*& group = groups[item.radioGroup];
                if (!group) {
                    group = new QActionGroup(this);
                    group->setObjectName(QLatin1String(item.radioGroup));
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
                }
                group->addAction(a);
            }
            // The shortcut is only a label: keys act through the key map, once.
            // A check mark is the controller's to set: the toolkit's own
            // toggle is undone before the command runs.
            const Command command = item.command;
            connect(a, &QAction::triggered, this, [this, a, command] {
                if (a->isCheckable()) a->setChecked(!a->isChecked());
                viewer_->execute(command);
            });
            if (sized) a->setProperty("captionTemplate", caption);
        }
        if (item.separatorAfter) menu->addSeparator();
    }
    auto action = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    mnuAutoHide = action("mnuAutoHide");
    mnuAutoAjustar = action("mnuAutoAjustar");
    mnuFindeCarpeta = action("mnuFindeCarpeta");
    mnuSmartOrder = action("mnuSmartOrder");
    mnuOrdenFecha = action("mnuOrdenFecha");
    mnuCopyMode = action("mnuCopyMode");
    mnuMoveMode = action("mnuMoveMode");
    mnuMoveVexingCursor = action("mnuMoveVexingCursor");
    mnuEXIFinPicture = action("mnuEXIFinPicture");
    mnuMiniaturas = action("mnuMiniaturas");
}

void TfrmViewer::popUp(QMenu* menu) {
    menu->popup(QCursor::pos() - QPoint(20, 0));
}

void TfrmViewer::wireControls() {
    auto run = [this](Command c) { return [this, c] { viewer_->execute(c); }; };
    connect(sbMoveNext, &QToolButton::clicked, this, run(Command::MoveDown1));
    connect(sbMovePrevious, &QToolButton::clicked, this, run(Command::MoveUp1));
    connect(sbFolderUp, &QToolButton::clicked, this, run(Command::GoUp));
    connect(sbChooseFolder, &QToolButton::clicked, this, run(Command::ChooseFolder));
    connect(sbListEncrypted, &QToolButton::clicked, this, run(Command::EncryptedFilterClicked));
    connect(sbFullScreen, &QToolButton::clicked, this, run(Command::FullScreenOn));
    connect(sbSwitchAutoAjustar, &QToolButton::clicked, this, run(Command::SwitchFit));
    connect(sbCopyFile, &QToolButton::clicked, this, run(Command::CopySelected));
    connect(sbOptions, &QToolButton::clicked, this, [this] { popUp(PopupMenu); });
    connect(sbEncrypt, &QToolButton::clicked, this, [this] { popUp(PopupEncryptMenu); });
    connect(sbManipulation, &QToolButton::clicked, this, [this] { popUp(PopupManipulation); });
    for (QWidget* w : {static_cast<QWidget*>(sbMoveNext), static_cast<QWidget*>(sbMovePrevious),
                       static_cast<QWidget*>(imgQuitarFiltro), static_cast<QWidget*>(edtSearch),
                       static_cast<QWidget*>(lvArchivos)})
        w->installEventFilter(this);
    connect(lvArchivos, &QListView::doubleClicked, this, run(Command::EnterSelected));

    // The picture: drags, clicks and the wheel; the Print key anywhere.
    connect(Imagen, &viewer::PictureWidget::mousePressed, this,
            [this](QPoint p, Qt::MouseButton) { viewer_->ImagenMouseDown(p); });
    connect(Imagen, &viewer::PictureWidget::mouseMoved, this,
            [this](QPoint p, Qt::KeyboardModifiers m) { viewer_->ImagenMouseMove(p, m & Qt::ShiftModifier); });
    connect(Imagen, &viewer::PictureWidget::mouseReleased, this,
            [this](QPoint p, Qt::MouseButton b, Qt::KeyboardModifiers m) {
                viewer_->ImagenMouseUp(p, b, (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0);
            });
    Imagen->installEventFilter(this);
    qApp->installEventFilter(new PrintKeyFilter(
        [this] {
            // A screenshot tool fills the clipboard after the key: spoil it then too.
            viewer_->CaptureGuard();
            for (int ms : {300, 1000, 2500}) QTimer::singleShot(ms, this, [this] { viewer_->CaptureGuard(); });
        },
        this));
    connect(edtSearch, &QLineEdit::textEdited, this, [this] { viewer_->searchTextEdited(); });

    // The options menu shows the switches as they are now.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] {
        const ViewerState& s = viewer_->state();
        mnuAutoHide->setChecked(s.shell.autoHide);
        mnuAutoAjustar->setChecked(s.view.autoAjustar);
        mnuFindeCarpeta->setChecked(s.browser.continueNextFolder);
    });
    connect(PopupManipulation, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : PopupManipulation->actions()) {
            const QString pattern = a->property("captionTemplate").toString();
            if (!pattern.isEmpty()) a->setText(pattern.arg(viewer_->state().files.shrinkToMySize));
            if (a->objectName() == QLatin1String("mnuScrinkToMySize")) a->setEnabled(viewer_->ShrinkApplies());
        }
    });

    // Keys the player receives go through the same dispatcher.
    connect(player_.get(), &platform::MediaPlayer::keyDown, this,
            [this](int key, int shift) { viewer_->WMPKeyDown(key, shift); });
}

} // namespace telvarin
