#pragma once

#include "base/Error.h"
#include "picture/Picture.h"

#include <QString>

// The picture in the file at `path`, decoded under the viewer's limits at the screen's dpi.
kestrel::Result<kestrel::picture::Picture> loadPictureFile(const QString& path);
// Starts loading `path` on another thread, so that a picture named at start decodes while the
// frame is being built; the next loadPictureFile of the same path waits for that load and takes
// its result, any other path drops it.
void preloadPictureFile(const QString& path);
// The file's icon or cursor entry `entry` (0 upward, the directory's order), under the same limits.
kestrel::Result<kestrel::picture::Picture> loadPictureFileEntry(const QString& path, int entry);
