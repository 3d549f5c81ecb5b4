/*
 * Loads pictures for the viewer, with one slot for a load begun early; loadPictureFile empties the
 * slot whatever path it is given.
 */
#include "viewer/PictureFile.h"

#include "picture/Loader.h"
#include "platform/design/Twips.h"

#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <utility>

using namespace kestrel;

namespace {

struct Preload {
    QString path;
    QFuture<Result<picture::Picture>> picture;
};

std::optional<Preload>& preloaded()
{
    static std::optional<Preload> preload;
    return preload;
}

} // namespace

Result<picture::Picture> loadPictureFile(const QString& path)
{
    // Taken out before the paths are compared, so a preload serves one call only and a later
    // reload reads the file afresh.
    std::optional<Preload> preload = std::exchange(preloaded(), std::nullopt);
    if (preload && preload->path == path)
        return preload->picture.result();
    return picture::loadPicture(path, picture::DecodeLimits{}, screenDotsPerInch());
}

void preloadPictureFile(const QString& path)
{
    // Read on the calling thread and copied into the task.
    const double dpi = screenDotsPerInch();
    preloaded() = Preload{path, QtConcurrent::run([path, dpi] {
                              return picture::loadPicture(path, picture::DecodeLimits{}, dpi);
                          })};
}

Result<picture::Picture> loadPictureFileEntry(const QString& path, int entry)
{
    return picture::loadPictureEntry(path, entry, picture::DecodeLimits{});
}
