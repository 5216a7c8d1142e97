#include "browser/navigation.h"

#include <exception>

#include <QCoreApplication>

#include "browser/listing.h"
#include "browser/paths.h"
#include "platform/file_attributes.h"
#include "state/browser_state.h"

namespace telvarin::browser {

QString ParentFolder(const QString& path) {
    if (path.size() < 2) return {};
    const qsizetype slash = path.lastIndexOf(u'/', path.size() - 2);
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString CurrentFolderName(const QString& currentFolder) {
    if (currentFolder.size() < 2) return {};
    const qsizetype end = currentFolder.endsWith(u'/') ? currentFolder.size() - 1 : currentFolder.size();
    const qsizetype slash = currentFolder.lastIndexOf(u'/', end - 1);
    return currentFolder.mid(slash + 1, end - slash - 1);
}

Navigator::Navigator(BrowserState& state, FolderBrowser& browser, NavigationPorts& ports)
    : state_(state), browser_(browser), ports_(ports) {}

QString Navigator::parentOf(const QString& folder) const {
    if (!root_.isEmpty() && folder == root_) return {};
    return ParentFolder(folder);
}

void Navigator::enter(const QString& folder, bool last) {
    browser_.ListFolder(folder);
    const int count = browser_.model()->count();
    if (count > 0) browser_.selectAndScroll(last ? count - 1 : 0);
}

std::optional<QString> Navigator::enterableSelection() const {
    const int row = browser_.selectedRow();
    if (row < 0) return std::nullopt;
    const QString caption = browser_.model()->caption(row);
    const QString path = state_.currentFolder + caption + u'/';
    if (caption == QLatin1String(kRecycledFolder) || !platform::isFolder(path)) return std::nullopt;
    return path;
}

void Navigator::MoveDown(int step) {
    try {
        moveDown(step);
    } catch (const std::exception& e) {
        ports_.setStatus(QStringLiteral("MoveDown: ") + QString::fromLocal8Bit(e.what()));
    }
}

void Navigator::MoveUp(int step) {
    try {
        moveUp(step);
    } catch (const std::exception& e) {
        ports_.setStatus(QStringLiteral("MoveUp: ") + QString::fromLocal8Bit(e.what()));
    }
}

void Navigator::moveDown(int step) {
    const int count = browser_.model()->count();
    const int selected = browser_.selectedRow();
    if (selected < 0 || selected >= count - step) step = 1;
    if (selected >= 0 && selected < count - step) {
        browser_.selectAndScroll(selected + step);
        ports_.endVisit();
        return;
    }
    if (!state_.continueNextFolder) return;

    ports_.postCheckFullScreen();
    const QString before = state_.currentFolder;
    state_.climbingFolders = true;
    GoUp();
    state_.climbingFolders = false;
    if (state_.currentFolder == before) {
        // The top of the tree: stay on its last entry.
        if (browser_.model()->count() > 0) browser_.selectAndScroll(browser_.model()->count() - 1);
        return;
    }
    moveDown(1);
    if (browser_.selectedRow() < 0) return;
    if (const auto folder = enterableSelection()) {
        enter(*folder, false);
        ports_.endVisit();
        return;
    }
    ports_.showFolderBanner(state_.currentFolder);
}

void Navigator::moveUp(int step) {
    const int selected = browser_.selectedRow();
    if (selected < 0 || step - 1 >= selected) step = 1;
    if (selected >= 0 && step - 1 < selected) {
        browser_.selectAndScroll(selected - step);
        ports_.endVisit();
        return;
    }
    if (!state_.continueNextFolder) return;

    ports_.postCheckFullScreen();
    const QString before = state_.currentFolder;
    state_.climbingFolders = true;
    GoUp();
    state_.climbingFolders = false;
    if (state_.currentFolder == before) return;  // the first entry of the top: nothing
    moveUp(1);
    if (browser_.selectedRow() < 0) return;
    if (const auto folder = enterableSelection()) {
        enter(*folder, true);
        ports_.endVisit();
        return;
    }
    ports_.showFolderBanner(state_.currentFolder);
}

void Navigator::GoUp() {
    QString parent = parentOf(state_.currentFolder);
    if (state_.joinedView && parent == state_.joinFolder1) {
        parent = state_.joinFolder2;
        state_.joinedView = false;
    }
    if (parent.isEmpty()) return;
    const QString name = CurrentFolderName(state_.currentFolder);
    browser_.ListFolder(parent);
    // The folder just left, by the same rule as every look-up of a name: with
    // siblings "AB" and "ab", leaving "ab" comes back to "ab".
    if (const int row = browser_.FindEntry(name); row >= 0) browser_.selectAndScroll(row);
    ports_.endVisit();
}

void Navigator::EnterSelected() {
    const int row = browser_.selectedRow();
    if (row < 0) return;
    const QString caption = browser_.model()->caption(row);
    const QString here = state_.currentFolder + caption + u'/';
    if (platform::isFolder(here)) {
        enter(here, false);
        return;
    }
    const QString joined = state_.joinFolder1 + caption + u'/';
    if (state_.joinedView && !state_.joinFolder1.isEmpty() && platform::isFolder(joined)) {
        enter(joined, false);
        return;
    }
    ports_.openWithDesktop(state_.currentFolder + caption, state_.currentFolder);
}

void Navigator::ChooseFolder() {
    const auto chosen = ports_.chooseFolder(QCoreApplication::translate("browser", kChooseFolderTitle));
    if (!chosen || chosen->isEmpty()) return;
    if (platform::isFolder(*chosen)) enter(*chosen + u'/', false);  // "//" for "/" collapses in the listing
    else browser_.OpenPath(*chosen);
}

} // namespace telvarin::browser
