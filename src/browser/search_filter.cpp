#include "browser/search_filter.h"

#include <Qt>

#include "browser/listing.h"
#include "browser/paths.h"
#include "state/browser_state.h"

namespace telvarin::browser {

bool ContainsIgnoringCase(const QString& caption, const QString& text) {
    const qsizetype n = text.size(), m = caption.size();
    if (n == 0) return true;
    auto fold = [](QChar c) { return c >= u'a' && c <= u'z' ? char16_t(c.unicode() - 32) : c.unicode(); };
    const char16_t first = fold(text[0]);
    for (qsizetype i = 0; i + n <= m; ++i) {
        if (fold(caption[i]) != first) continue;
        qsizetype k = 1;
        while (k < n && fold(caption[i + k]) == fold(text[k])) ++k;
        if (k == n) return true;
    }
    return false;
}

SearchFilter::SearchFilter(BrowserState& state, FolderBrowser& browser, SearchPorts& ports)
    : state_(state), browser_(browser), ports_(ports) {}

void SearchFilter::ShowSearch(bool on) {
    state_.searchActive = on;
    if (on) {
        ports_.setSearchBoxNoMatch(false);
        ports_.setSearchBoxVisible(true);
        ports_.scrollToSelected();
        ports_.focusSearchBox();
    } else {
        ports_.setSearchBoxVisible(false);
        ports_.setSearchText(QString());
        state_.lastFilterText.clear();
        ports_.focusList();
    }
    ApplySearchFilter();
}

void SearchFilter::F3() {
    if (!state_.searchActive) ShowSearch(true);
    ports_.selectAllSearchText();
    ports_.focusSearchBox();
}

void SearchFilter::ApplySearchFilter() {
    const QString text = ports_.searchText();
    if (!text.isEmpty()) {
        // A text that does not continue the previous one may match parked entries.
        if (!StartsWithIgnoringCase(text, state_.lastFilterText)) browser_.RestoreHiddenEntries();
        const FileListModel& model = *browser_.model();
        browser_.HideEntries([&](int row) { return !ContainsIgnoringCase(model.entry(row).caption, text); });
        const bool nothing = model.count() == 0;
        if (nothing) browser_.RestoreHiddenEntries();
        ports_.setSearchBoxNoMatch(nothing);
    } else {
        browser_.RestoreHiddenEntries();
        ports_.setSearchBoxNoMatch(false);
    }
    browser_.SortEntries();
    ports_.scrollToSelected();
    state_.lastFilterText = text;
}

bool SearchFilter::edtSearchKeyDown(int key) {
    switch (key) {
    case Qt::Key_Escape:
        if (state_.searchActive) ShowSearch(false);
        else ports_.hideToTray();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_F2:
        if (browser_.selectedRow() < 0) {
            if (browser_.model()->count() > 0) browser_.selectRow(0);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) ports_.focusList();
        ports_.postKeyToList(key);
        return true;
    default:
        return false;
    }
}

void SearchFilter::EncryptedFilterClicked() {
    state_.showEncrypted = !ports_.encryptedButtonDown();
    state_.encryptedFilterToggled = true;
    browser_.RelistKeepingSelection();
}

void SearchFilter::ToggleEncryptedFilter() {
    ports_.setEncryptedButtonDown(!ports_.encryptedButtonDown());
    EncryptedFilterClicked();
}

} // namespace telvarin::browser
