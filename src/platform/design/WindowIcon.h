#pragma once

#include <QIcon>
#include <QString>

namespace kestrel {

// The icon of a window, from an .ico file (one of the program's resources): every entry of the
// file, read by our own icon decoder. Qt's reader would load its image plugin for it, which costs
// more at start than building the whole frame. A file that cannot be read gives a null icon.
QIcon windowIconFromFile(const QString& path);

} // namespace kestrel
