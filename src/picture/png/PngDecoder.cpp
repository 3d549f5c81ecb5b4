#include "picture/png/PngDecoder.h"

#include "picture/ByteReader.h"
#include "picture/png/PngRows.h"
#include "picture/png/PngUnfilter.h"

#include <libdeflate.h>

#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel::picture::png {

namespace {

// No deflate stream inflates to more than this many bytes for each of its own: the longest
// match, 258 bytes, takes at least two bits, four of them to a byte.
constexpr qint64 kLargestInflateRatio = 1032;

// Real encoders sometimes write a little data past the last row; it is inflated and dropped,
// while a stream holding far more than the picture is refused.
constexpr qint64 kSpareInflated = 4096;

Error cutShort() { return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is cut short")); }

Error outOfMemory() { return Error::withText(ErrOutOfMemory, QStringLiteral("not enough memory for the embedded PNG picture")); }

// Where the rows of one pass of the picture go: every pixel, or for an interlaced picture
// one of seven sparser grids.
struct Pass {
    qint64 left = 0;
    qint64 top = 0;
    qint64 across = 1;
    qint64 down = 1;

    qint64 columns(qint64 width) const { return width > left ? (width - left + across - 1) / across : 0; }
    qint64 rows(qint64 height) const { return height > top ? (height - top + down - 1) / down : 0; }
};

constexpr Pass kWholePicture{};
constexpr Pass kInterlacePasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::vector<Pass> passesOf(const ImageLayout& layout)
{
    if (!layout.interlaced)
        return {kWholePicture};
    return {std::begin(kInterlacePasses), std::end(kInterlacePasses)};
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// The image data chunks are one zlib stream: inflated whole, its checksum compared.
Result<std::unique_ptr<uchar[]>> inflateImageData(const PngChunks& chunks, qint64 size)
{
    QByteArray joined;
    QByteArrayView stream = chunks.imageData.front();
    if (chunks.imageData.size() > 1) {
        for (QByteArrayView part : chunks.imageData)
            joined.append(part);
        stream = joined;
    }
    const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    std::unique_ptr<uchar[]> rows(new (std::nothrow) uchar[std::size_t(size + kSpareInflated)]);
    if (!decompressor || !rows)
        return outOfMemory();
    std::size_t inflated = 0;
    switch (libdeflate_zlib_decompress(decompressor.get(), stream.data(), std::size_t(stream.size()), rows.get(),
                                       std::size_t(size + kSpareInflated), &inflated)) {
    case LIBDEFLATE_SUCCESS: break;
    case LIBDEFLATE_INSUFFICIENT_SPACE: return damagedPng(QStringLiteral("its image data holds more than its rows"));
    default: return damagedPng(QStringLiteral("its image data does not inflate or fails its checksum"));
    }
    if (qint64(inflated) < size)
        return cutShort();
    return rows;
}

class PixelDecoder {
public:
    PixelDecoder(const PngChunks& chunks, QImage& image) : chunks_(chunks), converter_(chunks), image_(image) {}

    std::optional<Error> decode();

private:
    std::optional<Error> decodePass(const Pass& pass);
    void place(const Pass& pass, qint64 row, const uchar* samples, qint64 columns);

    const PngChunks& chunks_;
    RowConverter converter_;
    QImage& image_;
    uchar* next_ = nullptr; // the next row in the inflated data
    std::vector<QRgb> spread_;
};

std::optional<Error> PixelDecoder::decode()
{
    Result<std::unique_ptr<uchar[]>> rows = inflateImageData(chunks_, inflatedSize(chunks_.layout));
    if (!rows)
        return rows.error();
    next_ = rows.value().get();
    for (const Pass& pass : passesOf(chunks_.layout)) {
        if (std::optional<Error> error = decodePass(pass))
            return error;
    }
    return std::nullopt;
}

// Each row is its filter type, then its bytes; the row above the first is zeros.
std::optional<Error> PixelDecoder::decodePass(const Pass& pass)
{
    const ImageLayout& layout = chunks_.layout;
    const qint64 columns = pass.columns(layout.width);
    const qint64 rows = pass.rows(layout.height);
    if (columns == 0 || rows == 0)
        return std::nullopt;
    const qint64 length = layout.rowBytes(columns);
    const std::vector<uchar> zeros(std::size_t(length + 1), 0);
    const uchar* above = zeros.data();
    for (qint64 y = 0; y < rows; ++y, next_ += length + 1) {
        if (!unfilterRow(next_[0], next_ + 1, above + 1, length, layout.filterStride()))
            return damagedPng(QStringLiteral("row %1 has a filter of unknown type %2").arg(pass.top + y * pass.down).arg(next_[0]));
        place(pass, y, next_ + 1, columns);
        above = next_;
    }
    return std::nullopt;
}

void PixelDecoder::place(const Pass& pass, qint64 row, const uchar* samples, qint64 columns)
{
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(int(pass.top + row * pass.down)));
    if (pass.across == 1) {
        converter_.convert(samples, line, columns);
        return;
    }
    spread_.resize(std::size_t(columns));
    converter_.convert(samples, spread_.data(), columns);
    for (qint64 i = 0; i < columns; ++i)
        line[pass.left + i * pass.across] = spread_[std::size_t(i)];
}

} // namespace

qint64 inflatedSize(const ImageLayout& layout)
{
    qint64 size = 0;
    for (const Pass& pass : passesOf(layout)) {
        const qint64 columns = pass.columns(layout.width);
        const std::optional<qint64> rows = checkedMultiply(pass.rows(layout.height), layout.rowBytes(columns) + 1);
        if (!rows || *rows > std::numeric_limits<qint64>::max() / 8)
            return std::numeric_limits<qint64>::max() / 8;
        if (columns > 0)
            size += *rows;
    }
    return size;
}

bool imageDataMayFill(const PngChunks& chunks)
{
    qint64 compressed = 0;
    for (QByteArrayView part : chunks.imageData)
        compressed += part.size();
    return inflatedSize(chunks.layout) <= compressed * kLargestInflateRatio;
}

Result<QImage> decodePng(const PngChunks& chunks, QImage image)
{
    if (std::optional<Error> error = PixelDecoder(chunks, image).decode())
        return std::move(error).value();
    return image;
}

} // namespace kestrel::picture::png
