#include "picture/Loader.h"

#include "picture/Formats.h"
#include "picture/PictureFile.h"
#include "picture/PictureMemory.h"

#include <new>

namespace kestrel::picture {

namespace {

// A picture takes its pixels of the budget. A metafile takes none: what it is played into is the
// size of the screen, not its own.
Result<Picture> heldInMemory(Picture picture)
{
    std::shared_ptr<const PictureMemoryHold> hold = holdPictureMemory(picture.image().sizeInBytes());
    if (!hold)
        return notEnoughMemory(picture.naturalSize().width(), picture.naturalSize().height());
    picture.holdMemory(std::move(hold));
    return picture;
}

// Every allocation of a load (the file's bytes, the image, the metafile's records) may fail
// when memory runs out; that is reported like any load failure, never thrown to the caller.
template <typename Load>
Result<Picture> reportingExhaustion(Load load)
{
    try {
        return load();
    } catch (const std::bad_alloc&) {
        return Error::fromNumber(ErrOutOfMemory);
    }
}

Result<Picture> decodeBytes(QByteArrayView bytes, const QString& fileName, const DecodeLimits& limits,
                            double metafileDpi)
{
    if (bytes.isEmpty())
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file is empty"));
    const PictureFormat* format = recogniseFormat(bytes, fileName);
    if (!format)
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file is not a %1").arg(pictureKindsInWords()));
    Result<Picture> picture = format->decode(bytes, limits, metafileDpi);
    if (picture)
        picture.value().setStoredKind(QLatin1String(format->kindName));
    return picture;
}

} // namespace

Result<Picture> decodePicture(QByteArrayView bytes, const QString& fileName, const DecodeLimits& limits,
                              double metafileDpi)
{
    return reportingExhaustion([&] { return decodeBytes(bytes, fileName, limits, metafileDpi); });
}

Result<Picture> loadPicture(const QString& path, const DecodeLimits& limits, double metafileDpi)
{
    if (path.isEmpty())
        return Error::fromNumber(ErrFileNotFound);
    return reportingExhaustion([&]() -> Result<Picture> {
        const Result<FileBytes> bytes = readPictureFile(path, limits.fileBytes);
        if (!bytes)
            return bytes.error();
        Result<Picture> picture = decodeBytes(bytes.value().view(), path, limits, metafileDpi);
        if (!picture)
            return picture;
        return heldInMemory(std::move(picture).value());
    });
}

} // namespace kestrel::picture
