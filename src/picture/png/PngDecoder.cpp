#include "picture/png/PngDecoder.h"

#include "picture/png/PngRows.h"
#include "picture/png/PngUnfilter.h"

#include <zlib.h>

#include <optional>
#include <vector>

namespace kestrel::picture::png {

namespace {

Error cutShort() { return Error::withText(ErrCorruptPicture, QStringLiteral("the embedded PNG stream is cut short")); }

Error outOfMemory() { return Error::withText(ErrOutOfMemory, QStringLiteral("not enough memory for the embedded PNG picture")); }

// The image data chunks as one deflate stream, read a row at a time.
class Inflater {
public:
    explicit Inflater(const std::vector<QByteArrayView>& data) : data_(data) { ready_ = inflateInit(&stream_) == Z_OK; }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater() { inflateEnd(&stream_); }

    bool ready() const { return ready_; }
    // Fills `target` with the next `size` bytes.
    std::optional<Error> read(uchar* target, qsizetype size);
    // Reads on to the end of the stream so that its checksum is compared. Data past the last
    // row, or a stream whose end is missing once every row is there, costs nothing.
    std::optional<Error> finish();

private:
    bool feed();
    std::optional<Error> step(bool& ended);

    const std::vector<QByteArrayView>& data_;
    std::size_t nextChunk_ = 0;
    z_stream stream_{};
    bool ready_ = false;
};

bool Inflater::feed()
{
    while (stream_.avail_in == 0 && nextChunk_ < data_.size()) {
        const QByteArrayView chunk = data_[nextChunk_++];
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        stream_.avail_in = uInt(chunk.size());
    }
    return stream_.avail_in > 0;
}

std::optional<Error> Inflater::step(bool& ended)
{
    switch (inflate(&stream_, Z_NO_FLUSH)) {
    case Z_OK:
    case Z_BUF_ERROR: return std::nullopt;
    case Z_STREAM_END: ended = true; return std::nullopt;
    case Z_MEM_ERROR: return outOfMemory();
    default:
        return damagedPng(QStringLiteral("its image data does not inflate (%1)")
                              .arg(QString::fromLatin1(stream_.msg ? stream_.msg : "unknown error")));
    }
}

std::optional<Error> Inflater::read(uchar* target, qsizetype size)
{
    stream_.next_out = target;
    stream_.avail_out = uInt(size);
    while (stream_.avail_out > 0) {
        bool ended = false;
        if (!feed())
            return cutShort();
        if (std::optional<Error> error = step(ended))
            return error;
        if (ended && stream_.avail_out > 0)
            return cutShort();
    }
    return std::nullopt;
}

std::optional<Error> Inflater::finish()
{
    uchar spare[64];
    for (bool ended = false; !ended && feed();) {
        stream_.next_out = spare;
        stream_.avail_out = sizeof spare;
        if (std::optional<Error> error = step(ended))
            return error;
        if (stream_.avail_out < sizeof spare)
            return std::nullopt;
    }
    return std::nullopt;
}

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

constexpr Pass kInterlacePasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

class PixelDecoder {
public:
    PixelDecoder(const PngChunks& chunks, QImage& image) : chunks_(chunks), converter_(chunks), image_(image), inflater_(chunks.imageData) {}

    std::optional<Error> decode();

private:
    std::optional<Error> decodePass(const Pass& pass);
    void place(const Pass& pass, qint64 row, const uchar* samples, qint64 columns);

    const PngChunks& chunks_;
    RowConverter converter_;
    QImage& image_;
    Inflater inflater_;
    std::vector<QRgb> spread_;
};

std::optional<Error> PixelDecoder::decode()
{
    if (!inflater_.ready())
        return outOfMemory();
    if (!chunks_.layout.interlaced) {
        if (std::optional<Error> error = decodePass(Pass{}))
            return error;
    } else {
        for (const Pass& pass : kInterlacePasses) {
            if (std::optional<Error> error = decodePass(pass))
                return error;
        }
    }
    return inflater_.finish();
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
    std::vector<uchar> row(std::size_t(length + 1));
    std::vector<uchar> above(std::size_t(length + 1), 0);
    for (qint64 y = 0; y < rows; ++y) {
        if (std::optional<Error> error = inflater_.read(row.data(), length + 1))
            return error;
        if (!unfilterRow(row[0], row.data() + 1, above.data() + 1, length, layout.filterStride()))
            return damagedPng(QStringLiteral("row %1 has a filter of unknown type %2").arg(pass.top + y * pass.down).arg(row[0]));
        place(pass, y, row.data() + 1, columns);
        row.swap(above);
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

Result<QImage> decodePng(const PngChunks& chunks, QImage image)
{
    if (std::optional<Error> error = PixelDecoder(chunks, image).decode())
        return std::move(error).value();
    return image;
}

} // namespace kestrel::picture::png
