#include "picture/Loader.h"

#include "picture/Formats.h"
#include "picture/PictureFile.h"
#include "picture/PictureMemory.h"
#include "picture/ico/IcoDecoder.h"

#include <algorithm>
#include <new>

namespace kestrel::picture {

namespace {

// The picture's kind, as the row of its format names it.
Result<Picture> named(Result<Picture> picture, const PictureFormat& format)
{
    if (picture)
        picture.value().setStoredKind(QLatin1String(format.kindName));
    return picture;
}

Result<Picture> decodeChosenEntry(QByteArrayView bytes, int entry, const DecodeLimits& limits)
{
    if (!hasIconSignature(bytes) && !hasCursorSignature(bytes))
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file is no longer an icon or cursor"));
    const Result<IconDirectory> directory = readIconDirectory(bytes);
    if (!directory)
        return directory.error();
    if (entry < 0 || std::size_t(entry) >= directory->entries.size())
        return Error::withText(ErrCorruptPicture, QStringLiteral("the file has no entry %1").arg(entry + 1));
    return named(decodeIconEntry(bytes, directory.value(), std::size_t(entry), limits), *recogniseFormat(bytes, {}));
}

// A picture takes its pixels of the budget: a metafile those of the bitmaps it decoded. What a
// metafile is played into is the size of the screen, not its own.
Result<Picture> heldInMemory(Picture picture)
{
    std::shared_ptr<const PictureMemoryHold> hold = holdPictureMemory(picture.pixelBytes());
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
    return named(format->decode(bytes, limits, metafileDpi), *format);
}

// The decoders are given what is left of the pictures' memory budget, so that nothing they
// decode can pass it; what they decode depends on their arguments alone.
DecodeLimits withinMemoryBudget(DecodeLimits limits)
{
    limits.memoryBytes = std::min(limits.memoryBytes, pictureMemoryLeft());
    return limits;
}

} // namespace

Result<Picture> decodePicture(QByteArrayView bytes, const QString& fileName, const DecodeLimits& limits,
                              double metafileDpi)
{
    return reportingExhaustion([&] { return decodeBytes(bytes, fileName, withinMemoryBudget(limits), metafileDpi); });
}

namespace {

// Reads the file and decodes its bytes with `decode`, within what is left of the budget; the
// picture then takes its share of it.
template <typename Decode>
Result<Picture> loadDecoded(const QString& path, const DecodeLimits& limits, Decode decode)
{
    return reportingExhaustion([&]() -> Result<Picture> {
        const Result<FileBytes> bytes = readPictureFile(path, limits.fileBytes);
        if (!bytes)
            return bytes.error();
        Result<Picture> picture = decode(bytes.value().view(), withinMemoryBudget(limits));
        if (!picture)
            return picture;
        return heldInMemory(std::move(picture).value());
    });
}

} // namespace

Result<Picture> loadPicture(const QString& path, const DecodeLimits& limits, double metafileDpi)
{
    if (path.isEmpty())
        return Error::fromNumber(ErrFileNotFound);
    return loadDecoded(path, limits, [&](QByteArrayView bytes, const DecodeLimits& bounded) {
        return decodeBytes(bytes, path, bounded, metafileDpi);
    });
}

Result<Picture> loadPictureEntry(const QString& path, int entry, const DecodeLimits& limits)
{
    return loadDecoded(path, limits, [&](QByteArrayView bytes, const DecodeLimits& bounded) {
        return decodeChosenEntry(bytes, entry, bounded);
    });
}

QStringList describePicture(QByteArrayView bytes, const QString& fileName)
{
    const PictureFormat* format = recogniseFormat(bytes, fileName);
    if (!format)
        return {QStringLiteral("Kind: not a %1").arg(pictureKindsInWords())};
    return format->describe(bytes);
}

Result<QStringList> describePictureFile(const QString& path, const DecodeLimits& limits)
{
    try {
        const Result<FileBytes> bytes = readPictureFile(path, limits.fileBytes);
        if (!bytes)
            return bytes.error();
        return describePicture(bytes.value().view(), path);
    } catch (const std::bad_alloc&) {
        return Error::fromNumber(ErrOutOfMemory);
    }
}

} // namespace kestrel::picture
