#pragma once

#include "base/Error.h"
#include "picture/Picture.h"

#include <QString>

#include <memory>

// The picture in the file at `path`, decoded under the viewer's limits at the screen's dpi.
kestrel::Result<kestrel::picture::Picture> loadPictureFile(const QString& path);
// The file's icon or cursor entry `entry` (0 upward, the directory's order), under the same limits.
kestrel::Result<kestrel::picture::Picture> loadPictureFileEntry(const QString& path, int entry);

// The picture named first at start, read and decoded on a thread of its own while the door is
// asked and the frame is built; a metafile decodes once the screen is known. The next loadPictureFile of its path waits for it and takes its
// result; one of any other path gives it up. Gone, it is given up and its thread waited for.
class PicturePreload {
public:
    // An empty path preloads nothing.
    explicit PicturePreload(const QString& path);
    ~PicturePreload();
    PicturePreload(const PicturePreload&) = delete;
    PicturePreload& operator=(const PicturePreload&) = delete;

    // The application is up and this start keeps it: a metafile decodes at the screen's dpi.
    void decodeForScreen();

    struct Load;

private:
    std::unique_ptr<Load> load_;
};
