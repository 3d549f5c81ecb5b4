#include "picture/Loader.h"

#include "picture/ByteReader.h"
#include "picture/PictureFile.h"
#include "picture/PictureMemory.h"
#include "picture/StoredFormat.h"
#include "picture/bmp/BmpDecoder.h"
#include "picture/bmp/BmpProperties.h"
#include "picture/ico/IcoDecoder.h"
#include "picture/ico/IcoProperties.h"
#include "picture/wmf/WmfDecoder.h"
#include "picture/wmf/WmfProperties.h"

#include <QFileInfo>

#include <new>

#include <vector>

namespace kestrel::picture {

namespace {

enum class PictureKind { Bitmap, Icon, Metafile };

bool hasBitmapSignature(QByteArrayView bytes)
{
    return bytes.startsWith("BM") || isHeaderlessDib(bytes);
}

// An icon directory starts with a zero word and the type, 1 for icons and 2 for cursors.
bool hasIconSignature(QByteArrayView bytes)
{
    ByteReader reader(bytes);
    const std::optional<std::uint16_t> reserved = reader.u16();
    const std::optional<std::uint16_t> type = reader.u16();
    return reserved == 0 && (type == 1 || type == 2);
}

std::vector<PictureKind> kindsBySignature(QByteArrayView bytes)
{
    std::vector<PictureKind> kinds;
    if (hasBitmapSignature(bytes))
        kinds.push_back(PictureKind::Bitmap);
    if (hasIconSignature(bytes))
        kinds.push_back(PictureKind::Icon);
    if (hasMetafileSignature(bytes))
        kinds.push_back(PictureKind::Metafile);
    return kinds;
}

std::optional<PictureKind> kindByExtension(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"bmp" || suffix == u"dib")
        return PictureKind::Bitmap;
    if (suffix == u"ico" || suffix == u"cur")
        return PictureKind::Icon;
    if (suffix == u"wmf")
        return PictureKind::Metafile;
    return std::nullopt;
}

std::optional<PictureKind> recogniseKind(QByteArrayView bytes, const QString& fileName)
{
    const std::vector<PictureKind> kinds = kindsBySignature(bytes);
    if (kinds.empty())
        return std::nullopt;
    const std::optional<PictureKind> byName = kindByExtension(fileName);
    if (byName && std::find(kinds.begin(), kinds.end(), *byName) != kinds.end())
        return byName;
    return kinds.front();
}

Result<Picture> decodeBitmapPicture(QByteArrayView bytes, const DecodeLimits& limits)
{
    bool cutShort = false;
    Result<QImage> image = decodeBmp(bytes, limits, &cutShort);
    if (!image)
        return image.error();
    Picture picture = Picture::fromImage(std::move(image).value());
    picture.setCutShort(cutShort);
    picture.setStoredFormat({StoredFormat::Bitmap, bitmapBitsPerPixel(bytes)});
    return picture;
}

Result<Picture> withEntryDepth(Result<Picture> picture, QByteArrayView bytes)
{
    if (!picture)
        return picture;
    StoredFormat format = picture->storedFormat();
    format.bitsPerPixel = iconBitsPerPixel(bytes, format.entry);
    picture.value().setStoredFormat(format);
    return picture;
}

Result<Picture> decodeIconPicture(QByteArrayView bytes, const DecodeLimits& limits)
{
    return withEntryDepth(decodeIcon(bytes, limits), bytes);
}

Result<Picture> decodeChosenEntry(QByteArrayView bytes, int entry, const DecodeLimits& limits)
{
    if (!hasIconSignature(bytes))
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file is no longer an icon or cursor"));
    const Result<IconDirectory> directory = readIconDirectory(bytes);
    if (!directory)
        return directory.error();
    if (entry < 0 || std::size_t(entry) >= directory->entries.size())
        return Error::withText(ErrCorruptPicture, QStringLiteral("the file has no entry %1").arg(entry + 1));
    return withEntryDepth(decodeIconEntry(bytes, directory.value(), std::size_t(entry), limits), bytes);
}

// A picture takes its pixels of the budget. A metafile takes none: what it is played into is the
// size of the screen, not its own.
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
    const std::optional<PictureKind> kind = recogniseKind(bytes, fileName);
    if (!kind)
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file is not a bitmap, icon, cursor or metafile"));
    switch (*kind) {
    case PictureKind::Bitmap: return decodeBitmapPicture(bytes, limits);
    case PictureKind::Icon: return decodeIconPicture(bytes, limits);
    case PictureKind::Metafile: return decodeWmf(bytes, limits, metafileDpi);
    }
    return Error::fromNumber(ErrInvalidPicture);
}

} // namespace

bool hasMetafileSignature(QByteArrayView bytes)
{
    ByteReader reader(bytes);
    if (reader.u32() == 0x9AC6CDD7u) // the placeable header's key
        return true;
    reader.seek(0);
    const std::optional<std::uint16_t> type = reader.u16(); // 1 in memory, 2 on disk
    const std::optional<std::uint16_t> headerWords = reader.u16();
    const std::optional<std::uint16_t> version = reader.u16();
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

Result<Picture> decodePicture(QByteArrayView bytes, const QString& fileName, const DecodeLimits& limits,
                              double metafileDpi)
{
    return reportingExhaustion([&] { return decodeBytes(bytes, fileName, limits, metafileDpi); });
}

namespace {

// Reads the file and decodes its bytes with `decode`; the picture takes its share of the budget.
template <typename Decode>
Result<Picture> loadDecoded(const QString& path, const DecodeLimits& limits, Decode decode)
{
    return reportingExhaustion([&]() -> Result<Picture> {
        const Result<FileBytes> bytes = readPictureFile(path, limits.fileBytes);
        if (!bytes)
            return bytes.error();
        Result<Picture> picture = decode(bytes.value().view());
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
    return loadDecoded(path, limits, [&](QByteArrayView bytes) { return decodeBytes(bytes, path, limits, metafileDpi); });
}

Result<Picture> loadPictureEntry(const QString& path, int entry, const DecodeLimits& limits)
{
    return loadDecoded(path, limits, [&](QByteArrayView bytes) { return decodeChosenEntry(bytes, entry, limits); });
}

QStringList describePicture(QByteArrayView bytes, const QString& fileName)
{
    const std::optional<PictureKind> kind = recogniseKind(bytes, fileName);
    if (!kind)
        return {QStringLiteral("Kind: not a bitmap, icon, cursor or metafile")};
    switch (*kind) {
    case PictureKind::Bitmap: return describeBitmap(bytes);
    case PictureKind::Icon: return describeIcon(bytes);
    case PictureKind::Metafile: return describeWmf(bytes);
    }
    return {};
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
