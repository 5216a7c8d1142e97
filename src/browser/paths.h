#pragma once
// Path and name helpers of the file list. Paths are absolute and "/"-separated;
// a folder path ends in "/". "Ignoring case" means the letters a to z only:
// every other character, accented letters included, must match exactly.

#include <QString>
#include <QStringView>

namespace telvarin::browser {

// `path` up to and including its last "/"; empty when it has none.
QString FolderOfPath(const QString& path);

// The last component of `path` (after its last "/"); `path` itself when it has
// no "/"; empty when it ends in "/".
QString FileNameOfPath(const QString& path);

// The extension of a name or path: from the last "." of its last component, the
// dot included; empty when that component has no dot.
QString ExtensionOf(QStringView nameOrPath);

// The name of the directory entry `path` names, as the file system spells it:
// its last component when that entry exists (dangling links included); empty
// when nothing matches or `path` ends in "/". Linux names are case-sensitive
// and hold no wildcards, so the match is exact.
QString RealFileName(const QString& path);

// Turns a to z into A to Z and nothing else.
QString UpperAsciiLetters(QStringView s);

bool EqualsIgnoringCase(QStringView a, QStringView b);
bool StartsWithIgnoringCase(QStringView s, QStringView prefix);

} // namespace telvarin::browser
