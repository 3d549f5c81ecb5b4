#include "viewer/PictureFile.h"

#include "picture/Loader.h"
#include "platform/design/Twips.h"

using namespace kestrel;

Result<picture::Picture> loadPictureFile(const QString& path)
{
    return picture::loadPicture(path, picture::DecodeLimits{}, screenDotsPerInch());
}

Result<picture::Picture> loadPictureFileEntry(const QString& path, int entry)
{
    return picture::loadPictureEntry(path, entry, picture::DecodeLimits{});
}
