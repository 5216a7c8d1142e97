#pragma once
// Starts a program that outlives this one, with arguments given as bytes (a
// file name that is not UTF-8 reaches it unchanged). Used at the very end of a
// run, to hand a path that arrived too late to a new start of the program.

#include <QByteArray>
#include <QString>

#include <vector>

namespace telvarin::platform {

// Returns false when the program could not be started.
bool startDetached(const QString& program, const std::vector<QByteArray>& arguments);

} // namespace telvarin::platform
