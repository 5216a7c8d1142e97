#include "browser/paths.h"

#include "platform/file_attributes.h"

namespace telvarin::browser {
namespace {

constexpr QChar foldChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}

} // namespace

QString FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FileNameOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}

QString ExtensionOf(QStringView nameOrPath)
{
    const qsizetype slash = nameOrPath.lastIndexOf(u'/');
    const qsizetype dot = nameOrPath.lastIndexOf(u'.');
    if (dot < 0 || dot < slash) return QString();
    return nameOrPath.mid(dot).toString();
}

QString RealFileName(const QString& path)
{
    const QString name = FileNameOfPath(path);
    if (name.isEmpty() || !platform::entryExists(path)) return QString();
    return name;
}

QString UpperAsciiLetters(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < s.size(); ++i) d[i] = foldChar(s[i]);
    return out;
}

bool EqualsIgnoringCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && StartsWithIgnoringCase(a, b);
}

bool StartsWithIgnoringCase(QStringView s, QStringView prefix)
{
    if (prefix.size() > s.size()) return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (foldChar(s[i]) != foldChar(prefix[i])) return false;
    return true;
}

} // namespace telvarin::browser
