/*
 * Parses the header in front of a DIB's pixels into a DibHeader: it settles the header family from
 * the size field, translates the compression code, and resolves the channel masks, the colour
 * table and the start of the pixels. readDibHeader drives the steps with one ByteReader whose
 * position carries over from step to step: the header is consumed first, then any masks behind it,
 * then the colour table, and where the reader stops is where the pixels start by default. Each
 * step reports bad input through its Status, and the first failure ends the parse.
 */
#include "picture/bmp/DibHeader.h"

#include "picture/ByteReader.h"
#include "picture/PictureErrors.h"

#include <bit>

namespace kestrel::picture {

namespace {

// Header sizes as the format versions define them.
constexpr std::uint32_t kCoreHeaderSize = 12;     // BITMAPCOREHEADER (OS/2 1.x)
constexpr std::uint32_t kInfoHeaderSize = 40;     // BITMAPINFOHEADER
constexpr std::uint32_t kV2InfoHeaderSize = 52;   // adds the colour masks
constexpr std::uint32_t kV3InfoHeaderSize = 56;   // adds the alpha mask
constexpr std::uint32_t kV4HeaderSize = 108;      // BITMAPV4HEADER
constexpr std::uint32_t kV5HeaderSize = 124;      // BITMAPV5HEADER
constexpr std::uint32_t kOs2MinHeaderSize = 16;   // OS/2 2.x headers may stop after any field
constexpr std::uint32_t kOs2MaxHeaderSize = 64;

enum class HeaderFamily { Core, Windows, Os2 };

std::optional<HeaderFamily> familyOf(std::uint32_t size)
{
    // The exact sizes must be matched before the range below: 40, 52 and 56 also lie between 16
    // and 64 and would otherwise count as OS/2.
    switch (size) {
    case kCoreHeaderSize: return HeaderFamily::Core;
    case kInfoHeaderSize:
    case kV2InfoHeaderSize:
    case kV3InfoHeaderSize:
    case kV4HeaderSize:
    case kV5HeaderSize: return HeaderFamily::Windows;
    default: break;
    }
    if (size >= kOs2MinHeaderSize && size <= kOs2MaxHeaderSize)
        return HeaderFamily::Os2;
    return std::nullopt;
}

std::optional<DibCompression> windowsCompression(std::uint32_t code)
{
    switch (code) {
    case 0: return DibCompression::Rgb;
    case 1: return DibCompression::Rle8;
    case 2: return DibCompression::Rle4;
    case 3: return DibCompression::Bitfields;
    case 4: return DibCompression::Jpeg;
    case 5: return DibCompression::Png;
    case 6: return DibCompression::AlphaBitfields;
    default: return std::nullopt;
    }
}

std::optional<DibCompression> os2Compression(std::uint32_t code)
{
    switch (code) {
    case 0: return DibCompression::Rgb;
    case 1: return DibCompression::Rle8;
    case 2: return DibCompression::Rle4;
    case 3: return DibCompression::Huffman1D;
    case 4: return DibCompression::Rle24;
    default: return std::nullopt;
    }
}

// The fields every header has, plus the optional ones of the longer headers (absent ones are 0).
struct RawFields {
    // Wider than the 32-bit fields they come from, so that negating the lowest stored height,
    // -2147483648, cannot overflow.
    qint64 width = 0;
    qint64 height = 0;
    int planes = 0;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t imageSize = 0;
    std::uint32_t colorsUsed = 0;
    ChannelMasks masks;
};

// Core headers store width and height as unsigned 16-bit values, so neither a negative width nor
// top-down order can come from here. Compression and colour count stay 0, which means uncompressed
// with a table size implied by the depth.
RawFields readCoreFields(FieldReader& reader)
{
    RawFields fields;
    fields.width = reader.u16();
    fields.height = reader.u16();
    fields.planes = reader.u16();
    fields.bitCount = reader.u16();
    return fields;
}

// Reads the fields of a header of `size` bytes from a slice of exactly that size (without the
// size field itself), so the fields its size does not reach are left at 0.
RawFields readInfoFields(FieldReader& reader, std::uint32_t size, HeaderFamily family)
{
    RawFields fields;
    // With the 4-byte size field already consumed, these four fields end at byte 16, the smallest
    // size familyOf accepts for this kind of header, so they can be read unconditionally.
    fields.width = reader.i32();
    fields.height = reader.i32();
    fields.planes = reader.u16();
    fields.bitCount = reader.u16();
    // `end` is the offset just past the field, counted from the start of the header, size field
    // included. A field that fits only in part is not read: with a 22-byte header the compression
    // (end 20) is read and the image size (end 24) stays 0. Each call that reads also advances the
    // reader, so the calls must stay in file order, including those whose result is dropped.
    auto optionalField = [&](std::uint32_t end) { return size >= end ? reader.u32() : 0u; };
    fields.compression = optionalField(20);
    fields.imageSize = optionalField(24);
    optionalField(28); // resolution: shown as stored, never stretched
    optionalField(32);
    fields.colorsUsed = optionalField(36);
    optionalField(40);
    // OS/2 headers of up to 64 bytes reach these offsets too, but hold other fields there.
    if (family == HeaderFamily::Windows) {
        fields.masks.red = optionalField(44);
        fields.masks.green = optionalField(48);
        fields.masks.blue = optionalField(52);
        fields.masks.alpha = optionalField(56);
    }
    return fields;
}

Status checkBitCount(DibCompression compression, int bitCount)
{
    bool valid = false;
    switch (compression) {
    case DibCompression::Rgb:
        valid = bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16
                || bitCount == 24 || bitCount == 32 || bitCount == 64;
        break;
    case DibCompression::Rle8: valid = bitCount == 8; break;
    case DibCompression::Rle4: valid = bitCount == 4; break;
    case DibCompression::Rle24: valid = bitCount == 24; break;
    case DibCompression::Bitfields:
    case DibCompression::AlphaBitfields: valid = bitCount == 16 || bitCount == 32; break;
    // The depth does not matter for these: an embedded stream states its own, so even 0 is
    // accepted, and Huffman data is turned down later by decodeDibPixels.
    case DibCompression::Jpeg:
    case DibCompression::Png:
    case DibCompression::Huffman1D: valid = true; break;
    }
    if (valid)
        return {};
    if (compression == DibCompression::Rgb)
        return corrupt(QStringLiteral("%1 bits per pixel is not a bitmap depth").arg(bitCount));
    return corrupt(QStringLiteral("%1 bits per pixel do not go with %2 compression")
                       .arg(bitCount)
                       .arg(compressionName(compression)));
}

// Shifts the run down to bit 0 and tests that it is of the form 2^n - 1. 0x7C00 becomes 0x1F, and
// 0x1F & 0x20 is 0; 0x0500 becomes 5, and 5 & 6 is 4, so it has a gap. With all 32 bits set the
// addition wraps to 0 and passes.
bool isContiguous(std::uint32_t mask)
{
    // An absent channel is fine; it must leave early because countr_zero(0) is 32, and shifting a
    // 32-bit value by 32 is undefined.
    if (mask == 0)
        return true;
    const std::uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

Status checkMasks(const ChannelMasks& masks)
{
    for (std::uint32_t mask : {masks.red, masks.green, masks.blue, masks.alpha}) {
        if (!isContiguous(mask))
            return corrupt(QStringLiteral("colour mask 0x%1 is not one run of bits").arg(mask, 8, 16, QLatin1Char('0')));
    }
    return {};
}

// Without stated masks, 16-bit pixels are 5-5-5 with the top bit ignored, and 32-bit ones have a
// byte per channel with the top byte ignored. Other depths get the second set too, but their row
// decoders do not use masks.
ChannelMasks defaultMasks(int bitCount)
{
    if (bitCount == 16)
        return {0x7C00, 0x03E0, 0x001F, 0};
    return {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
}

bool usesMasks(DibCompression compression)
{
    return compression == DibCompression::Bitfields || compression == DibCompression::AlphaBitfields;
}

// A 40-byte header keeps its masks in the words that follow it; longer headers hold them.
Status readTrailingMasks(ByteReader& reader, DibHeader& header)
{
    const bool withAlpha = header.compression == DibCompression::AlphaBitfields;
    auto red = reader.u32();
    auto green = reader.u32();
    auto blue = reader.u32();
    // When no alpha word is expected it counts as present with value 0, so the one test below
    // covers both cases and no fourth word is consumed. Reading one too many would shift the
    // colour table by 4 bytes.
    auto alpha = withAlpha ? reader.u32() : std::optional<std::uint32_t>(0);
    if (!red || !green || !blue || !alpha)
        return corrupt(QStringLiteral("the colour masks are cut short"));
    header.masks = {*red, *green, *blue, *alpha};
    return {};
}

// Sets header.masks and header.hasAlpha from, in order of choice, the defaults of the depth, the
// three or four words behind a 40-byte header, or the fields of a longer one. It must run before
// readPalette, since the trailing words lie between the header and the table.
Status resolveMasks(ByteReader& reader, DibHeader& header, const RawFields& fields)
{
    if (!usesMasks(header.compression)) {
        header.masks = defaultMasks(header.bitCount);
        return {};
    }
    header.masks = fields.masks;
    if (header.headerSize == kInfoHeaderSize) {
        if (Status status = readTrailingMasks(reader, header); !status)
            return status;
    }
    // With plain bit-fields, only headers of 56 bytes or more have room for an alpha mask.
    const bool headerCarriesAlpha =
        header.compression == DibCompression::AlphaBitfields || header.headerSize >= kV3InfoHeaderSize;
    if (!headerCarriesAlpha)
        header.masks.alpha = 0;
    // A 16-bit pixel has no bits above 15, so mask bits up there can never match. They go before
    // hasAlpha is set: an alpha mask of 0xFF000000 becomes 0 here and the picture counts as
    // opaque.
    if (header.bitCount == 16) {
        for (std::uint32_t* mask : {&header.masks.red, &header.masks.green, &header.masks.blue, &header.masks.alpha})
            *mask &= 0xFFFF;
    }
    header.hasAlpha = header.masks.alpha != 0;
    return checkMasks(header.masks);
}

// Stands in for a missing table, spreading the levels evenly from black to white: 2 bits per pixel
// give 0, 85, 170 and 255. The caller makes sure the depth is 1 to 8, so the divisor is at least
// 1.
void fillGreyRamp(DibHeader& header)
{
    const int levels = 1 << header.bitCount;
    for (int i = 0; i < levels; ++i) {
        const int grey = i * 255 / (levels - 1);
        header.palette[std::size_t(i)] = qRgb(grey, grey, grey);
    }
}

// The colour table: a count the header states must lie inside the data; a count implied by
// the bit depth may be cut short by where the pixels start, as old writers did, at a whole
// entry. Pixels said to start right at the header's end, or inside an entry, are a writer
// getting its offset wrong, not a short table: the table is read in full.
Status readPalette(ByteReader& reader, DibHeader& header, std::uint32_t colorsUsed,
                   std::optional<qint64> bitsOffset)
{
    header.palette.fill(qRgb(0, 0, 0));
    // Core headers store three bytes per colour, the others four, of which the last is skipped.
    const int entrySize = header.headerSize == kCoreHeaderSize ? 3 : 4;
    const bool paletted = header.bitCount >= 1 && header.bitCount <= 8;
    const qint64 implied = paletted ? qint64(1) << header.bitCount : 0;
    // A stated count also applies to depths that need no table, such as 24 bits: the entries are
    // not used, but must be stepped over to reach the pixels.
    const bool stated = colorsUsed != 0 && header.headerSize != kCoreHeaderSize;
    qint64 count = stated ? qint64(colorsUsed) : implied;
    if (stated && count * entrySize > reader.remaining())
        return corrupt(QStringLiteral("the colour table of %1 entries passes the end of the data").arg(count));
    qint64 room = reader.remaining();
    // Measured from the end of the header and any trailing masks. An 8-bit picture with a 40-byte
    // header and pixels at 104 has 64 bytes here, so 16 entries are read instead of the implied
    // 256.
    const qint64 beforeBits = bitsOffset ? *bitsOffset - reader.position() : 0;
    if (!stated && beforeBits > 0 && beforeBits % entrySize == 0)
        room = std::min(room, beforeBits);
    const qint64 present = std::min(count, room / entrySize);
    if (!stated)
        count = present;
    // A stated count may exceed what the palette array holds; 256 is the most that gets stored.
    const qint64 used = paletted ? std::min<qint64>(present, 256) : 0;
    // `used` is at most `present`, which fits in what remains: the slice is whole.
    FieldReader entries(reader.bytes(used * entrySize));
    for (qint64 i = 0; i < used; ++i) {
        const std::uint8_t blue = entries.u8();
        const std::uint8_t green = entries.u8();
        const std::uint8_t red = entries.u8();
        entries.skip(entrySize - 3);
        header.palette[std::size_t(i)] = qRgb(red, green, blue);
    }
    if (paletted && used == 0)
        fillGreyRamp(header);
    // Steps over entries counted but not stored, such as those beyond 256 or the whole table of a
    // 24-bit picture, so that the reader ends where the table does.
    reader.skip((count - used) * entrySize);
    return {};
}

// Where the pixels start: at the file header's offset when it is sensible, else right after the
// colour table (an offset pointing back into the header or the table is a writer's mistake).
Status locateBits(QByteArrayView dib, qint64 paletteEnd, std::optional<qint64> bitsOffset, DibHeader& header)
{
    if (bitsOffset && *bitsOffset > dib.size())
        return corrupt(QStringLiteral("the pixel data offset %1 lies past the end of the data (%2 bytes)")
                           .arg(*bitsOffset)
                           .arg(dib.size()));
    // A packed DIB has no offset, and one that is negative or too small loses to the table's end.
    // An offset beyond that end is followed, which skips any gap between the table and the pixels.
    const qint64 start = bitsOffset && *bitsOffset >= paletteEnd ? *bitsOffset : paletteEnd;
    header.bits = dib.sliced(qsizetype(start));
    return {};
}

} // namespace

QString compressionName(DibCompression compression)
{
    switch (compression) {
    case DibCompression::Rgb: return QStringLiteral("uncompressed");
    case DibCompression::Rle8: return QStringLiteral("RLE8");
    case DibCompression::Rle4: return QStringLiteral("RLE4");
    case DibCompression::Rle24: return QStringLiteral("RLE24");
    case DibCompression::Bitfields: return QStringLiteral("bit-field");
    case DibCompression::AlphaBitfields: return QStringLiteral("alpha bit-field");
    case DibCompression::Jpeg: return QStringLiteral("JPEG");
    case DibCompression::Png: return QStringLiteral("PNG");
    case DibCompression::Huffman1D: return QStringLiteral("Huffman");
    }
    return {};
}

bool isWindowsOrCoreHeaderSize(std::uint32_t size)
{
    const std::optional<HeaderFamily> family = familyOf(size);
    return family == HeaderFamily::Core || family == HeaderFamily::Windows;
}

// Rounds the row's bits up to a multiple of 32 and converts to bytes: 3 pixels of 24 bits are 72
// bits, (72 + 31) / 32 = 3 words, so 12 bytes. Gives no value where the product, or adding 31 to
// it, would overflow.
std::optional<qint64> dibRowStride(qint64 width, int bitCount)
{
    const std::optional<qint64> bitsPerRow = checkedMultiply(width, bitCount);
    if (!bitsPerRow || *bitsPerRow > std::numeric_limits<qint64>::max() - 31)
        return std::nullopt;
    return (*bitsPerRow + 31) / 32 * 4;
}

Result<DibHeader> readDibHeader(QByteArrayView dib, std::optional<qint64> bitsOffset)
{
    ByteReader reader(dib);
    DibHeader header;
    const std::optional<std::uint32_t> size = reader.u32();
    if (!size)
        return corrupt(QStringLiteral("the bitmap header is missing"));
    const std::optional<HeaderFamily> family = familyOf(*size);
    if (!family)
        return unsupported(QStringLiteral("a bitmap header of %1 bytes is of no known version").arg(*size));
    // Guarantees that the slice of size - 4 bytes taken below is there in full.
    if (*size > std::uint64_t(dib.size()))
        return corrupt(QStringLiteral("the bitmap header is cut short"));
    header.headerSize = *size;
    FieldReader headerFields(reader.bytes(qint64(*size) - 4));
    const RawFields fields = *family == HeaderFamily::Core ? readCoreFields(headerFields)
                                                           : readInfoFields(headerFields, *size, *family);
    if (fields.width < 0)
        return corrupt(QStringLiteral("the width %1 is negative").arg(fields.width));
    header.width = fields.width;
    header.topDown = fields.height < 0;
    header.height = header.topDown ? -fields.height : fields.height;
    header.planes = fields.planes;
    header.bitCount = fields.bitCount;
    header.imageSize = fields.imageSize;
    // The raw code means nothing without the family. A core header has no such field and arrives
    // here with 0, which the Windows table reads as uncompressed.
    const std::optional<DibCompression> compression = *family == HeaderFamily::Os2
                                                          ? os2Compression(fields.compression)
                                                          : windowsCompression(fields.compression);
    if (!compression)
        return unsupported(QStringLiteral("compression %1 is of no known kind").arg(fields.compression));
    header.compression = *compression;
    // The depth is checked before the next steps because they rely on it: the default masks are
    // chosen by it, and it sets the length of the colour table.
    if (Status status = checkBitCount(header.compression, header.bitCount); !status)
        return status.error();
    if (Status status = resolveMasks(reader, header, fields); !status)
        return status.error();
    if (Status status = readPalette(reader, header, fields.colorsUsed, bitsOffset); !status)
        return status.error();
    if (Status status = locateBits(dib, reader.position(), bitsOffset, header); !status)
        return status.error();
    return header;
}

} // namespace kestrel::picture
