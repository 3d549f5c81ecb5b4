#pragma once

#include "base/Error.h"

#include <QString>
#include <QStringList>

namespace kestrel {

// Starts a program found on PATH by its exact name and goes on at once. No shell reads the
// command: each argument reaches the program whole, spaces and shell characters included, and
// the program keeps running when this one ends. Not found is error 53; a name with a directory
// in it, or a text with a NUL character (which cannot be passed on), is error 52.
Status StartProgram(const QString& programName, const QStringList& arguments);

} // namespace kestrel
