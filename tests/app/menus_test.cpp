#include <gtest/gtest.h>

#include <QKeySequence>

#include <set>
#include <string>

#include "app/menus.h"
#include "browser/key_map.h"

namespace {

using namespace telvarin;

// Every item has a name of its own, and every shortcut shown beside an item
// is a key of the key map giving the item's own command: the label is what
// the keys really do.
TEST(Menus, ItemsAreUniqueAndTheirShortcutsMatchTheKeyMap) {
    std::set<std::string> names;
    int labelled = 0;
    for (const MenuItemSpec& item : MenuItems()) {
        EXPECT_TRUE(names.insert(item.name).second) << item.name;
        if (!*item.shortcut) continue;
        ++labelled;
        const QKeyCombination combo = QKeySequence::fromString(QLatin1String(item.shortcut))[0];
        const browser::KeyDispatch d = browser::lvArchivosKeyDown(combo.key(), combo.keyboardModifiers(), {false, true});
        EXPECT_EQ(d.command, item.command) << item.name << " " << item.shortcut;
    }
    EXPECT_EQ(labelled, 15);
}

} // namespace
