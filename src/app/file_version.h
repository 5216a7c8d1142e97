#pragma once
// Version records of program files. A program file of ours carries one record
// embedded at build time: a unique marker followed by name/value pairs of
// NUL-terminated text, ended by an empty name. FileVersionString finds it by
// scanning the file's bytes; the file is never run.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace telvarin {

// A string field of the version record of the file at path ("fileversion" is
// the one the program asks for; names compare without regard to the case of
// a to z). Empty when the file does not exist, has no record, or the record
// has no such field.
QString FileVersionString(const QString& path, const QString& field);

// The bytes of a record holding the given fields, marker included, as the
// build embeds it (for writing records elsewhere, and for tests). Built at run
// time, so that the marker appears in a program file only inside its record.
QByteArray versionRecordBytes(const std::vector<std::pair<QByteArray, QByteArray>>& fields);

// The field name of the program version.
inline constexpr char kFileVersionField[] = "fileversion";

} // namespace telvarin
