#pragma once

#include "base/Error.h"

#include <QString>
#include <QStringList>

namespace kestrel {

// A typed directory made absolute against base and cleaned (no trailing separator unless root).
QString absoluteDirectory(const QString& text, const QString& base);

// Whether the directory can be opened and listed: 68 when its volume cannot be reached,
// path not found, permission denied.
Status checkDirectory(const QString& directory);
bool isDirectory(const QString& path);

enum class EntryKind { Directories, Files };
// The names of a directory's subdirectories (hidden ones left out) or of its files (hidden ones
// included; devices, sockets and pipes left out, as no picture can be read from them), sorted by
// name without regard to letter case. Names keep their own bytes (see NativeName.h).
QStringList directoryEntries(const QString& directory, EntryKind kind);

} // namespace kestrel
