#pragma once
// The two filters of the file list.
//
// The search box (edtSearch on pnlBusqueda) keeps only the entries whose name
// contains the typed text, comparing with a to z folded to capitals (accented
// letters match only in the same case); the others are parked in lvHidden
// until they match again or the box closes. While the text continues the
// previous one, only the entries still listed are tested; otherwise the
// parked ones come back first. A text that nothing contains leaves the whole
// folder listed and turns the box light red.
//
// The encrypted-files filter (sbListEncrypted) hides every name ending in "_"
// from the listing itself; the selection leaves an entry it hides.
//
// Works on the browser's state and list; reaches the window through
// SearchPorts. Thread: user-interface thread.

#include <QString>

namespace telvarin {
struct BrowserState;
}

namespace telvarin::browser {

class FolderBrowser;

// The light red of a search box whose text matches nothing (the colour value 8421631).
inline constexpr int kSearchNoMatchRed = 255, kSearchNoMatchGreen = 128, kSearchNoMatchBlue = 128;

class SearchPorts {
public:
    virtual ~SearchPorts() = default;
    virtual QString searchText() const = 0;
    // Sets the box's text without it counting as typing.
    virtual void setSearchText(const QString& text) = 0;
    // Shows or hides pnlBusqueda; the list is laid out shorter or longer.
    virtual void setSearchBoxVisible(bool visible) = 0;
    // Light red (nothing matches) or the window colour.
    virtual void setSearchBoxNoMatch(bool noMatch) = 0;
    virtual void selectAllSearchText() = 0;
    // The keyboard focus, each only when the window is shown and the control
    // can take it (the list not in full screen).
    virtual void focusSearchBox() = 0;
    virtual void focusList() = 0;
    virtual void scrollToSelected() = 0;
    // A press and release of `key` posted to the list (its dispatcher acts on it).
    virtual void postKeyToList(int key) = 0;
    virtual void hideToTray() = 0;
    // The toggle button's state.
    virtual bool encryptedButtonDown() const = 0;
    virtual void setEncryptedButtonDown(bool down) = 0;
};

class SearchFilter {
public:
    SearchFilter(BrowserState& state, FolderBrowser& browser, SearchPorts& ports);

    void ShowSearch(bool on);
    // F3: shows the box when hidden, selects all its text, focuses it.
    void F3();
    // Every change of the search text by the user, and from the listing.
    void ApplySearchFilter();
    // The box's own keys: true when consumed (the box's navigation keys,
    // handed to the list); false: typed into the box.
    bool edtSearchKeyDown(int key);

    // sbListEncrypted was clicked (the button already shows its new state).
    void EncryptedFilterClicked();
    // Alt+F: the button's state inverted, then as a click.
    void ToggleEncryptedFilter();

private:
    BrowserState& state_;
    FolderBrowser& browser_;
    SearchPorts& ports_;
};

// `caption` contains `text`, with a to z folded to capitals on both sides.
bool ContainsIgnoringCase(const QString& caption, const QString& text);

} // namespace telvarin::browser
