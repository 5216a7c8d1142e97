#pragma once
// Renumbering the files of a folder into a numbered series.
//
// RenumberName("IMG_1234.jpg", 7) is "IMG_0007.jpg": the digits of a name are
// taken out and the number takes their place, zero-padded to as many places
// as the name had digits (at most 10), in front of each dot. Digits after
// the last dot are an extension's and stay ("clip.mp4" with 1 gives
// "clip1.mp4"). A name without a dot loses its digits and gets no number.
//
// RenumberFiles renames in two passes: first every file to "_" + its name, so
// that every old name is free before any new one is given, then each "_" +
// name to its new name, numbered in the order given. No rename ever replaces
// anything. Before the first rename the whole plan is checked against the
// folder as it is: a marked or missing file, two files that would get the
// same name, a "_" name or a new name already taken by something else stop
// the command with nothing renamed. A failure after that (the folder changed
// meanwhile, an I/O error) stops at once: the files done keep their new
// names, the others their "_" names; nothing is lost either way.
//
// Names are decoded file names (platform/native_path.h), without a folder.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace telvarin::files {

QString RenumberName(QStringView name, qint64 number);

// The first number of a series as the user typed it: a whole number from 0
// to 2147483647, blanks around it allowed. Anything else: -1.
qint64 ParseFirstNumber(const QString& text);

struct RenumberOutcome {
    int error = 0;  // errno of the step that stopped the command; 0: all renamed
    QString name;   // the name that step was about (decoded)
    bool touched = false;  // some file was renamed before the stop
};

// Renames `names`, files of `folder` (ending in "/"), into the series from
// `first`, in the order given (see above).
RenumberOutcome RenumberFiles(const QString& folder, const QStringList& names, qint64 first);

} // namespace telvarin::files
