#include "browser/bookmarks.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "browser/paths.h"

namespace telvarin::browser {

QStringList BookmarkLines(const QString& list) {
    QStringList lines;
    QString line;
    bool pending = false;  // text or a line break seen since the last line ended
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == u'\r' || c == u'\n') {
            lines << line;
            line.clear();
            pending = false;
            if (c == u'\r' && i + 1 < list.size() && list[i + 1] == u'\n') ++i;
            continue;
        }
        line += c;
        pending = true;
    }
    if (pending) lines << line;
    return lines;
}

QString WithBookmarkAdded(const QString& list, const QString& path) {
    QStringList lines = BookmarkLines(list);
    qsizetype found = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (EqualsIgnoringCase(lines[i], path)) {
            found = i;
            break;
        }
    lines.insert(0, path);
    if (found >= 0) lines.removeAt(found + 1);
    QString out;
    for (const QString& l : lines) out += l + QStringLiteral("\r\n");
    return out;
}

QString MissingBookmarkMessage(const QString& path) {
    return QCoreApplication::translate("browser", "El archivo \"") + path +
           QCoreApplication::translate("browser", "\" no existe!");
}

BookmarkCursor::BookmarkCursor(std::function<qint64()> nowMs) : now_(std::move(nowMs)) {
    if (!now_) {
        now_ = [] {
            static QElapsedTimer clock = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return clock.elapsed();
        };
    }
}

int BookmarkCursor::jump(int lineCount, bool forward) {
    if (lineCount <= 0) return -1;
    const qint64 now = now_();
    if (!jumped_ || now - lastJumpMs_ >= kBookmarkRestartMs) {
        cursor_ = 0;
    } else if (forward) {
        cursor_ = cursor_ + 1 >= lineCount ? 0 : cursor_ + 1;
    } else {
        // A list shortened since the last jump: back from past its end is its last line.
        cursor_ = cursor_ - 1 < 0 || cursor_ - 1 >= lineCount ? lineCount - 1 : cursor_ - 1;
    }
    jumped_ = true;
    lastJumpMs_ = now;
    return cursor_;
}

} // namespace telvarin::browser
