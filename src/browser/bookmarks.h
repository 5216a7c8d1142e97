#pragma once
// Bookmarks: full paths of files, one per line, newest first, in the setting
// "BookMarksList" (each line ended by CR LF). F9 puts the selected file at the
// top; F10 and Shift+F10 jump through them. After five minutes without a
// jump, the next jump starts over at the newest bookmark.
//
// Thread: user-interface thread.

#include <QString>
#include <QStringList>

#include <functional>

namespace telvarin::browser {

// The pause after which jumps start over, milliseconds.
inline constexpr qint64 kBookmarkRestartMs = 5 * 60 * 1000;

// Spanish; shown through QCoreApplication::translate("browser", ...).
inline constexpr char kNoBookmarksMessage[] = QT_TRANSLATE_NOOP("browser", "No hay ningun BookMark seteado.");

// The lines of a bookmark list: a CR, an LF or both end a line; a final line
// break does not start an empty line, while an empty line in between counts.
QStringList BookmarkLines(const QString& list);

// The list with `path` added on top: an earlier line equal to it (ignoring the
// case of a to z) is removed; every line ends in CR LF.
QString WithBookmarkAdded(const QString& list, const QString& path);

// "El archivo "<path>" no existe!"
QString MissingBookmarkMessage(const QString& path);

class BookmarkCursor {
public:
    // `nowMs`: a monotonic clock in milliseconds (tests give their own).
    explicit BookmarkCursor(std::function<qint64()> nowMs = {});

    // The index of the line to open for a jump through `lineCount` lines, or -1
    // when there are none (nothing changes then). Moves the cursor and takes
    // the time of the jump.
    int jump(int lineCount, bool forward);

    int cursor() const { return cursor_; }

private:
    std::function<qint64()> now_;
    int cursor_ = 0;
    bool jumped_ = false;  // no jump yet: the first one opens the newest
    qint64 lastJumpMs_ = 0;
};

} // namespace telvarin::browser
