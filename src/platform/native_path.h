#pragma once
// File names are bytes on Linux, and not every name is valid UTF-8: a camera,
// an old archive or another system may have written "caf\xE9.jpg" in
// Windows-1252. The program keeps paths in QString, decoded losslessly:
//
//   decodePath  valid UTF-8 is decoded as usual; each byte of an invalid
//               sequence becomes the lone surrogate U+DC80 + (byte - 0x80)
//               (bytes 0x80..0xFF; lower bytes are always valid).
//   encodePath  the exact inverse: a QString made by decodePath gives back the
//               very bytes it came from. A lone surrogate that no decode could
//               have made (typed text) becomes "?".
//   displayText what a person reads: escaped bytes are shown as the
//               Windows-1252 characters they most likely were ("café.jpg").
//
// So: every file-system call takes encodePath(path) (never toUtf8, QFile or
// QFileInfo, which would turn such bytes into "?" or U+FFFD), every label,
// caption and message shows displayText(path), and names read from the file
// system, the command line or the hand-over channel come in through decodePath.
//
// Pure functions, any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace telvarin::platform {

QString decodePath(QByteArrayView bytes);
QByteArray encodePath(QStringView path);
QString displayText(QStringView path);

// True when `path` holds a byte that is not valid UTF-8 (it came from decodePath).
bool hasEscapedBytes(QStringView path);

} // namespace telvarin::platform
