#include "picture/ico/IcoDecoder.h"

#include "picture/ByteReader.h"
#include "picture/PictureErrors.h"
#include "picture/EmbeddedImage.h"
#include "picture/bmp/DibHeader.h"
#include "picture/bmp/IconDib.h"

#include <algorithm>
#include <numeric>

namespace kestrel::picture {

namespace {

constexpr qint64 kIconDirSize = 6;      // ICONDIR
constexpr qint64 kIconDirEntrySize = 16; // ICONDIRENTRY
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;

// The directory's size is checked against the file before its entries are read, so every slice
// is whole; were one not, its fields would read as zeros and the entry fail on its own.
IconDirEntry readEntry(ByteReader& reader)
{
    FieldReader fields(reader.bytes(kIconDirEntrySize));
    IconDirEntry entry;
    const auto side = [](std::uint8_t stored) { return stored == 0 ? 256 : int(stored); };
    entry.width = side(fields.u8());
    entry.height = side(fields.u8());
    fields.skip(2); // colour count and reserved byte: the image header says it better
    entry.planes = fields.u16();
    entry.bitCount = fields.u16();
    entry.bytesInRes = fields.u32();
    entry.imageOffset = fields.u32();
    return entry;
}

EntryShape shapeFromPng(QByteArrayView png)
{
    const std::optional<PngHeader> header = readPngHeader(png);
    if (!header)
        return {};
    // A stated size too large to multiply still ranks first; decoding it then fails cleanly.
    return {checkedMultiply(header->width, header->height).value_or(std::numeric_limits<qint64>::max()),
            header->bitsPerPixel};
}

// An icon's header counts the rows of its mask in its height too.
EntryShape shapeFromDib(QByteArrayView dib)
{
    const Result<DibHeader> header = readDibHeader(dib);
    if (!header)
        return {};
    // Two 32-bit sides: their product fits in 63 bits.
    return {header->width * (header->height / 2), header->bitCount};
}

// Entry indexes, the one to show first: the largest, then the deepest, then the first stored.
std::vector<std::size_t> preferenceOrder(QByteArrayView fileBytes, const IconDirectory& directory)
{
    std::vector<EntryShape> shapes;
    for (const IconDirEntry& entry : directory.entries)
        shapes.push_back(entryShape(fileBytes, directory, entry));
    std::vector<std::size_t> order(directory.entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (shapes[a].pixels != shapes[b].pixels)
            return shapes[a].pixels > shapes[b].pixels;
        return shapes[a].depth > shapes[b].depth;
    });
    return order;
}

// An entry's image in PNG or BMP form, with the depth its header states.
Result<QImage> decodeEntryImage(QByteArrayView data, QSize directorySize, const DecodeLimits& limits, DibFacts& facts)
{
    if (!isPngStream(data))
        return decodeIconDib(data, directorySize, limits, &facts);
    facts.bitsPerPixel = readPngHeader(data).value_or(PngHeader{}).bitsPerPixel;
    return decodeEmbeddedImage(data, "png", limits.pixels, limits.memoryBytes);
}

bool hasDirectoryType(QByteArrayView fileBytes, std::uint16_t wanted)
{
    ByteReader reader(fileBytes);
    const std::optional<std::uint16_t> reserved = reader.u16();
    const std::optional<std::uint16_t> type = reader.u16();
    return reserved == 0 && type == wanted;
}

} // namespace

bool hasIconSignature(QByteArrayView fileBytes) { return hasDirectoryType(fileBytes, kIconType); }

bool hasCursorSignature(QByteArrayView fileBytes) { return hasDirectoryType(fileBytes, kCursorType); }

EntryShape entryShape(QByteArrayView fileBytes, const IconDirectory& directory, const IconDirEntry& entry)
{
    EntryShape shape;
    if (entry.imageOffset < std::uint64_t(fileBytes.size())) {
        const QByteArrayView data = fileBytes.sliced(entry.imageOffset);
        shape = isPngStream(data) ? shapeFromPng(data) : shapeFromDib(data);
    }
    if (shape.pixels == 0)
        shape.pixels = qint64(entry.width) * entry.height;
    if (shape.depth == 0 && !directory.isCursor)
        shape.depth = entry.bitCount;
    return shape;
}

Result<IconDirectory> readIconDirectory(QByteArrayView fileBytes)
{
    ByteReader reader(fileBytes);
    const std::optional<std::uint16_t> reserved = reader.u16();
    const std::optional<std::uint16_t> type = reader.u16();
    const std::optional<std::uint16_t> count = reader.u16();
    if (!count)
        return corrupt(QStringLiteral("the file ends inside the icon header"));
    if (reserved != 0 || (type != kIconType && type != kCursorType))
        return Error::withText(ErrInvalidPicture, QStringLiteral("the file does not start with an icon header"));
    if (*count == 0)
        return corrupt(QStringLiteral("the icon file holds no images"));
    if (kIconDirSize + *count * kIconDirEntrySize > fileBytes.size())
        return corrupt(QStringLiteral("the icon directory of %1 entries passes the end of the file").arg(*count));
    IconDirectory directory;
    directory.isCursor = type == kCursorType;
    for (int i = 0; i < *count; ++i)
        directory.entries.push_back(readEntry(reader));
    return directory;
}

Result<Picture> decodeIconEntry(QByteArrayView fileBytes, const IconDirectory& directory, std::size_t index,
                                const DecodeLimits& limits)
{
    const IconDirEntry& entry = directory.entries.at(index);
    if (entry.imageOffset >= std::uint64_t(fileBytes.size()))
        return corrupt(QStringLiteral("icon image %1 starts at offset %2, past the end of the file (%3 bytes)")
                           .arg(index + 1).arg(entry.imageOffset).arg(fileBytes.size()));
    // The stated size is often wrong; each image's own header says how much it needs.
    const QByteArrayView data = fileBytes.sliced(entry.imageOffset);
    DibFacts facts;
    Result<QImage> image = decodeEntryImage(data, QSize(entry.width, entry.height), limits, facts);
    if (!image)
        return image.error();
    std::optional<QPoint> hotspot;
    if (directory.isCursor)
        hotspot = QPoint(entry.planes, entry.bitCount);
    Picture picture = Picture::fromImage(std::move(image).value(), hotspot);
    picture.setCutShort(facts.cutShort);
    picture.setStoredFormat({QString(), facts.bitsPerPixel, int(index), int(directory.entries.size())});
    return picture;
}

Result<Picture> decodeIcon(QByteArrayView fileBytes, const DecodeLimits& limits)
{
    const Result<IconDirectory> directory = readIconDirectory(fileBytes);
    if (!directory)
        return directory.error();
    // A damaged entry should not hide the good ones: show the best one that decodes, and
    // report the preferred one's fault only when none does.
    std::optional<Error> firstError;
    std::vector<std::size_t> order = preferenceOrder(fileBytes, directory.value());
    order.resize(std::min(order.size(), limits.iconEntriesTried));
    for (std::size_t index : order) {
        Result<Picture> picture = decodeIconEntry(fileBytes, directory.value(), index, limits);
        if (picture)
            return picture;
        if (!firstError)
            firstError = picture.error();
    }
    return *firstError;
}

} // namespace kestrel::picture
