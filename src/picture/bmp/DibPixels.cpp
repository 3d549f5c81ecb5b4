/*
 * Turns a parsed DibHeader and the pixel bytes it points to into a QImage. decodeDibPixels picks
 * the route by compression: embedded streams go to the embedded image decoder, run-length data to
 * decodeRle, and the rest through decodeUncompressed, which counts the rows present, looks for
 * alpha, picks the image format and then expands row by row. The row expanders share one signature
 * (source, target, width), so decodeRows can handle bands, row order and missing rows for all
 * depths. Dimensions are checked before any image is allocated here.
 */
#include "picture/bmp/DibPixels.h"

#include "picture/ByteReader.h"
#include "picture/PictureErrors.h"
#include "picture/bmp/Bitfields.h"
#include "picture/bmp/EightBitRows.h"
#include "picture/EmbeddedImage.h"
#include "picture/PictureMemory.h"
#include "picture/bmp/ImageAllocation.h"
#include "picture/bmp/PixelCanvas.h"
#include "picture/bmp/RleDecoder.h"
#include "picture/bmp/RowBands.h"
#include "picture/VectorClones.h"

#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>

namespace kestrel::picture {

namespace {

bool isRle(DibCompression compression)
{
    return compression == DibCompression::Rle4 || compression == DibCompression::Rle8
           || compression == DibCompression::Rle24;
}

Status checkDimensions(const DibHeader& header, qint64 maxPixels)
{
    if (header.width == 0 || header.height == 0)
        return corrupt(QStringLiteral("the bitmap is %1 x %2 pixels").arg(header.width).arg(header.height));
    // The product is checked for overflow as well as against the limit, so later code can multiply
    // width by height freely.
    const std::optional<qint64> pixels = checkedMultiply(header.width, header.height);
    if (!pixels || *pixels > maxPixels)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("%1 x %2 pixels is more than the %3 pixels allowed")
                                                        .arg(header.width).arg(header.height).arg(maxPixels));
    return {};
}

Result<QImage> allocate(const DibHeader& header, QImage::Format format, const DecodeLimits& limits)
{
    // Both formats requested here take 4 bytes a pixel. The test comes before the allocation, so
    // an oversized picture costs no memory.
    if (qint64(header.width) * header.height * 4 > limits.memoryBytes)
        return notEnoughMemory(header.width, header.height);
    QImage image = allocateImage(int(header.width), int(header.height), format);
    if (image.isNull())
        return notEnoughMemory(header.width, header.height);
    return image;
}

// The colours of every byte of packed 1-, 2- or 4-bit indexes, most significant bits first,
// so that a row expands a byte at a time instead of a pixel at a time.
template <int Bits>
class IndexedByteTable {
public:
    static constexpr int kPerByte = 8 / Bits;

    explicit IndexedByteTable(const QRgb* palette)
    {
        constexpr unsigned mask = (1u << Bits) - 1;
        for (unsigned byte = 0; byte < 256; ++byte) {
            // The leftmost pixel sits in the highest bits. For 2-bit indexes the shifts are 6, 4,
            // 2 and 0, so byte 0xE4 gives entries 3, 2, 1 and 0.
            for (int k = 0; k < kPerByte; ++k)
                colours_[byte][std::size_t(k)] = palette[(byte >> (8 - Bits * (k + 1))) & mask];
        }
    }

    void expandRow(const uchar* source, std::uint32_t* target, qint64 width) const
    {
        const qint64 wholeBytes = width / kPerByte;
        for (qint64 i = 0; i < wholeBytes; ++i)
            std::memcpy(target + i * kPerByte, colours_[source[i]].data(), sizeof(colours_[0]));
        // The last byte of a row may be used only in part, and copying its full set would write
        // past the row. Ten 1-bit pixels are one whole byte and then 2 colours of the next.
        if (const qint64 rest = width % kPerByte; rest != 0)
            std::memcpy(target + wholeBytes * kPerByte, colours_[source[wholeBytes]].data(),
                        std::size_t(rest) * sizeof(std::uint32_t));
    }

private:
    std::array<std::array<std::uint32_t, kPerByte>, 256> colours_;
};

KESTREL_VECTOR_CLONES
void expandBgrRow(const uchar* source, std::uint32_t* target, qint64 width)
{
    for (qint64 x = 0; x < width; ++x)
        target[x] = 0xFF000000u | std::uint32_t(source[3 * x + 2]) << 16 | std::uint32_t(source[3 * x + 1]) << 8
                    | source[3 * x];
}

// 64-bit pixels hold linear-light channels as signed fixed point with 13 fraction bits; shown
// here clamped to 0..1 and encoded for an sRGB screen.
const std::array<std::uint8_t, 8193>& linearToSrgbTable()
{
    // Has 8193 entries because both 0 and 8192, which is exactly 1.0, are valid inputs; 4096 (0.5)
    // maps to 188. Built on first use, and the language makes initialising a local static safe
    // across threads, so bands can share it.
    static const std::array<std::uint8_t, 8193> table = [] {
        std::array<std::uint8_t, 8193> values{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double linear = double(i) / 8192.0;
            const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
            values[i] = std::uint8_t(std::lround(encoded * 255));
        }
        return values;
    }();
    return table;
}

void expandLinear64Row(const uchar* source, std::uint32_t* target, qint64 width)
{
    const auto& srgb = linearToSrgbTable();
    // Channels are stored blue, green, red, alpha. Values run from below 0 to almost 4.0, and the
    // clamp also keeps the table index in range: -100 becomes 0 and 10000 becomes 8192.
    const auto fixed = [&](qint64 x, int channel) {
        return std::clamp<int>(qFromLittleEndian<qint16>(source + 8 * x + 2 * channel), 0, 8192);
    };
    for (qint64 x = 0; x < width; ++x) {
        // Alpha is coverage, not light, so it is scaled linearly instead of going through the sRGB
        // table: 4096 becomes 128.
        const std::uint32_t alpha = scaleToByte(std::uint32_t(fixed(x, 3)), 8192);
        target[x] = qPremultiply(qRgba(srgb[fixed(x, 2)], srgb[fixed(x, 1)], srgb[fixed(x, 0)], int(alpha)));
    }
}

// The stored rows the data holds in full (the last needs no padding); a file cut short keeps
// its first ones. All the picture's rows are decoded in `bands`.
struct StoredRows {
    qint64 stride = 0;
    qint64 count = 0;
    RowBands bands{0, 0, 1};
};

// Only the padding of the last row may be missing. With 3 pixels of 24 bits a row has 9 bytes and
// a stride of 12, so 33 bytes hold (33 - 9) / 12 + 1 = 3 rows and 32 bytes hold 2. Gives no value
// when the stride would overflow.
std::optional<StoredRows> storedRows(const DibHeader& header, int requestedBands = 1)
{
    const std::optional<qint64> stride = dibRowStride(header.width, header.bitCount);
    if (!stride)
        return std::nullopt;
    // The stride fits, so the unpadded row does too, and it is at most the stride.
    const qint64 rowBytes = (header.width * header.bitCount + 7) / 8;
    const qint64 available = header.bits.size();
    // Less than one row needs its own case: the negative difference would divide to 0 and count as
    // one row. The minimum leaves out data after the last row.
    const qint64 count = available < rowBytes ? 0 : std::min(header.height, (available - rowBytes) / *stride + 1);
    return StoredRows{*stride, count, RowBands(header.height, header.width * header.height, requestedBands)};
}

// Runs `decodeRow` over the rows present and clears the others. The same decodeRow serves all
// bands, so it must depend only on its arguments and on tables that no longer change.
template <typename RowDecoder>
void decodeRows(const DibHeader& header, QImage& image, StoredRows rows, RowDecoder decodeRow)
{
    PixelCanvas canvas(image, header.topDown);
    const auto* bits = reinterpret_cast<const uchar*>(header.bits.data());
    rows.bands.run([&](int band) {
        const qint64 first = rows.bands.start(band);
        const qint64 end = rows.bands.start(band + 1);
        // Either loop may be empty. With 7 of 10 rows stored, a band of rows 5 to 9 decodes 5 and
        // 6 and clears 7 to 9; a band wholly past the stored rows only clears.
        for (qint64 row = first; row < std::min(end, rows.count); ++row)
            decodeRow(bits + row * rows.stride, canvas.storedRow(row), header.width);
        for (qint64 row = std::max(first, rows.count); row < end; ++row)
            std::fill_n(canvas.storedRow(row), header.width, 0u);
    });
}

template <int Bits>
void decodeIndexedRows(const DibHeader& header, QImage& image, StoredRows rows)
{
    const IndexedByteTable<Bits> table(header.palette.data());
    decodeRows(header, image, rows, [&](const uchar* s, std::uint32_t* t, qint64 w) { table.expandRow(s, t, w); });
}

void decodeUncompressedRows(const DibHeader& header, QImage& image, StoredRows rows, bool alpha)
{
    switch (header.bitCount) {
    case 1: decodeIndexedRows<1>(header, image, rows); return;
    case 2: decodeIndexedRows<2>(header, image, rows); return;
    case 4: decodeIndexedRows<4>(header, image, rows); return;
    case 8: {
        const EightBitRows expander(header.palette);
        decodeRows(header, image, rows, [&](const uchar* s, std::uint32_t* t, qint64 w) { expander.expandRow(s, t, w); });
        return;
    }
    case 24: decodeRows(header, image, rows, expandBgrRow); return;
    case 64: decodeRows(header, image, rows, expandLinear64Row); return;
    // Only 16 and 32 bits are left, as checkBitCount admits no other depth for uncompressed or
    // bit-field data.
    default: break;
    }
    const BitfieldConverter converter(header.masks, alpha, header.bitCount);
    if (header.bitCount == 16)
        decodeRows(header, image, rows, [&](const uchar* s, std::uint32_t* t, qint64 w) { converter.convertRow16(s, t, w); });
    else
        decodeRows(header, image, rows, [&](const uchar* s, std::uint32_t* t, qint64 w) { converter.convertRow32(s, t, w); });
}

// Tells whether at least one stored pixel has an alpha bit set. A header may declare an alpha mask
// while the pixels leave those bits at 0; taken literally, such a picture would be entirely
// transparent, so it is shown opaque instead. Stops at the first hit, and reads every stored pixel
// when there is none.
bool anyAlphaSet(const DibHeader& header, StoredRows rows)
{
    if (header.bitCount != 16 && header.bitCount != 32)
        return false;
    const auto* bits = reinterpret_cast<const uchar*>(header.bits.data());
    for (qint64 row = 0; row < rows.count; ++row) {
        const uchar* stored = bits + row * rows.stride;
        for (qint64 x = 0; x < header.width; ++x) {
            const std::uint32_t raw = header.bitCount == 16 ? qFromLittleEndian<quint16>(stored + 2 * x)
                                                            : qFromLittleEndian<quint32>(stored + 4 * x);
            if (raw & header.masks.alpha)
                return true;
        }
    }
    return false;
}

Result<QImage> decodeUncompressed(const DibHeader& header, const DecodeLimits& limits, bool* cutShort)
{
    // A width within the pixel limit always has a row size; checked here, where it is relied on.
    const std::optional<StoredRows> rows = storedRows(header, limits.decodeBands);
    if (!rows)
        return Error::withText(ErrPictureTooLarge, QStringLiteral("a row of %1 pixels is too long").arg(header.width));
    if (rows->count == 0)
        return corrupt(QStringLiteral("the pixel data stops after 0 of %1 rows").arg(header.height));
    // Settled before allocating, because both the image format and the pixel converter depend on
    // it. 64-bit pixels skip the scan and always keep their alpha.
    const bool alpha = (header.hasAlpha && anyAlphaSet(header, *rows)) || header.bitCount == 64;
    const bool rowsMissing = rows->count < header.height;
    if (cutShort)
        *cutShort = rowsMissing;
    // Missing rows are filled with 0, which is transparent only in a format with alpha, so an
    // opaque picture that was cut short needs one too.
    Result<QImage> image = allocate(header, alpha || rowsMissing ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
                                    limits);
    if (image)
        decodeUncompressedRows(header, image.value(), *rows, alpha);
    return image;
}

Result<QImage> decodeRleImage(const DibHeader& header, const DecodeLimits& limits, bool* cutShort)
{
    // Run-length data can skip pixels, and whether it did is known only after decoding, so the
    // image starts out in the format that can show them as transparent.
    Result<QImage> image = allocate(header, QImage::Format_ARGB32_Premultiplied, limits);
    if (!image)
        return image;
    PixelCanvas canvas(image.value(), header.topDown);
    const RowBands bands(header.height, header.width * header.height, limits.decodeBands, kRleBandsPerCore);
    const Result<RleOutcome> outcome = decodeRle(header, canvas, bands);
    if (!outcome)
        return outcome.error();
    if (cutShort)
        *cutShort = outcome->cutShort;
    // Every pixel written from an opaque palette: the same bytes are a valid RGB32 image.
    if (!outcome->leftUndefined)
        image.value().reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

// Uses the stated size to drop bytes after the stream. A size of 0, or one larger than the data,
// is ignored and everything from the first pixel byte on is passed.
QByteArrayView embeddedStream(const DibHeader& header)
{
    if (header.imageSize != 0 && header.imageSize <= std::uint64_t(header.bits.size()))
        return header.bits.first(qsizetype(header.imageSize));
    return header.bits;
}

} // namespace

bool hasVisibleAlpha(const DibHeader& header)
{
    const std::optional<StoredRows> rows = storedRows(header);
    return header.hasAlpha && rows && anyAlphaSet(header, *rows);
}

Result<QImage> decodeDibPixels(const DibHeader& header, const DecodeLimits& limits, bool* cutShort)
{
    // Embedded streams leave before checkDimensions because they carry their own dimensions; the
    // limits are handed on with them. These routes do not write `cutShort`, so the caller has to
    // initialise it.
    switch (header.compression) {
    case DibCompression::Jpeg: return decodeEmbeddedImage(embeddedStream(header), "jpeg", limits.pixels, limits.memoryBytes);
    case DibCompression::Png: return decodeEmbeddedImage(embeddedStream(header), "png", limits.pixels, limits.memoryBytes);
    case DibCompression::Huffman1D:
        return Error::withText(ErrInvalidPicture, QStringLiteral("Huffman-compressed bitmaps are not supported"));
    default: break;
    }
    if (Status status = checkDimensions(header, limits.pixels); !status)
        return status.error();
    if (isRle(header.compression))
        return decodeRleImage(header, limits, cutShort);
    return decodeUncompressed(header, limits, cutShort);
}

} // namespace kestrel::picture
