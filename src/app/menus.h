#pragma once
// The three popup menus as one table: each item's name, caption, the shortcut
// shown beside it (a label only: the key map is what acts on keys, so each
// key acts once), the command it runs, and the separators. The form builds
// its QMenus from this table.

#include <span>

#include <QString>

#include "browser/commands.h"

namespace telvarin {

enum class PopupKind { Options, Encrypt, Manipulation };

struct MenuItemSpec {
    PopupKind menu;
    const char* name;      // the item's object name (mnu...)
    const char* caption;   // Spanish, with "&" before the mnemonic; "%1" stands for shrinkToMySize;
                           // shown through MenuCaption
    const char* shortcut;  // the label shown beside it; empty: none
    browser::Command command;
    bool checkable;
    bool separatorAfter;
    const char* submenuOf = nullptr;  // the parent item's name for a sub-menu item
    // Items that name the same group are one radio group: choices of which
    // one holds (each still checkable, and its mark still the controller's).
    const char* radioGroup = nullptr;
};

std::span<const MenuItemSpec> MenuItems();

// An item's caption in the user's language.
QString MenuCaption(const MenuItemSpec& item);

} // namespace telvarin
