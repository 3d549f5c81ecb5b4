#include "picture/bmp/RleDecoder.h"

#include "picture/ByteReader.h"

#include <QRgb>

#include <algorithm>

namespace kestrel::picture {

namespace {

// The escape codes that follow a zero count.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

constexpr std::uint32_t kUndefined = 0; // transparent in premultiplied ARGB32

class RlePlayer {
public:
    RlePlayer(const DibHeader& header, PixelCanvas& canvas)
        : header_(header), canvas_(canvas), reader_(header.bits), name_(compressionName(header.compression))
    {
    }

    Result<RleOutcome> play();

private:
    Status step(bool& finished);
    Status run(int count);
    Status literal(int count);
    Status delta();
    void endOfLine();
    Status checkRoom(int count, const char* what) const;
    std::optional<std::uint32_t> readColour();
    void fillUndefinedUntil(qint64 row, qint64 x);
    Error corruptAt(const char* what) const;
    std::uint32_t* rowPixels(qint64 index) const { return canvas_.storedRow(index); }

    const DibHeader& header_;
    PixelCanvas& canvas_;
    ByteReader reader_;
    QString name_;
    qint64 row_ = 0;
    qint64 x_ = 0;
    RleOutcome outcome_;
};

Result<RleOutcome> RlePlayer::play()
{
    bool finished = false;
    while (!finished) {
        if (Status status = step(finished); !status)
            return status.error();
    }
    // Data that stops without an end-of-bitmap code leaves the rest undefined, as that code would.
    fillUndefinedUntil(canvas_.height(), 0);
    return outcome_;
}

Status RlePlayer::step(bool& finished)
{
    const std::optional<std::uint8_t> count = reader_.u8();
    const std::optional<std::uint8_t> code = count ? reader_.u8() : std::nullopt;
    if (!code) {
        finished = true;
        return {};
    }
    if (*count != 0)
        return run(*count);
    switch (*code) {
    case kEndOfLine: endOfLine(); return {};
    case kEndOfBitmap: finished = true; return {};
    case kDelta: return delta();
    default: return literal(*code);
    }
}

Error RlePlayer::corruptAt(const char* what) const
{
    return Error::withText(ErrCorruptPicture, QStringLiteral("%1 %2 row %3").arg(name_, QLatin1String(what)).arg(row_));
}

Status RlePlayer::checkRoom(int count, const char* what) const
{
    if (row_ >= canvas_.height())
        return Error::withText(ErrCorruptPicture, QStringLiteral("%1 data goes on past the last row").arg(name_));
    if (x_ + count > canvas_.width())
        return corruptAt(what);
    return {};
}

// A run repeats one value: a palette index (RLE8), two alternating indexes (RLE4) or a
// colour (RLE24, whose colour comes after the count instead of the byte already read).
Status RlePlayer::run(int count)
{
    if (Status status = checkRoom(count, "run passes the end of"); !status)
        return status;
    std::uint32_t* target = rowPixels(row_) + x_;
    x_ += count;
    const std::uint8_t value = std::uint8_t(header_.bits[reader_.position() - 1]);
    switch (header_.compression) {
    case DibCompression::Rle8: std::fill_n(target, count, header_.palette[value]); break;
    case DibCompression::Rle4:
        for (int i = 0; i < count; ++i)
            target[i] = header_.palette[i % 2 == 0 ? value >> 4 : value & 0x0F];
        break;
    default: {
        reader_.seek(reader_.position() - 1);
        const std::optional<std::uint32_t> colour = readColour();
        if (!colour)
            return corruptAt("run colour is cut short in");
        std::fill_n(target, count, *colour);
    }
    }
    return {};
}

std::optional<std::uint32_t> RlePlayer::readColour()
{
    const std::optional<QByteArrayView> bgr = reader_.bytes(3);
    if (!bgr)
        return std::nullopt;
    return qRgb(std::uint8_t((*bgr)[2]), std::uint8_t((*bgr)[1]), std::uint8_t((*bgr)[0]));
}

// A literal stores each pixel: a byte (RLE8), a nibble (RLE4) or three bytes (RLE24), padded
// to a 16-bit boundary.
Status RlePlayer::literal(int count)
{
    if (Status status = checkRoom(count, "literal passes the end of"); !status)
        return status;
    qint64 bytes = count;
    if (header_.compression == DibCompression::Rle4)
        bytes = (count + 1) / 2;
    else if (header_.compression == DibCompression::Rle24)
        bytes = qint64(count) * 3;
    const std::optional<QByteArrayView> data = reader_.bytes(bytes + bytes % 2);
    if (!data)
        return corruptAt("literal is cut short in");
    std::uint32_t* target = rowPixels(row_) + x_;
    x_ += count;
    const auto* stored = reinterpret_cast<const uchar*>(data->data());
    const QRgb* palette = header_.palette.data();
    switch (header_.compression) {
    case DibCompression::Rle8:
        for (int i = 0; i < count; ++i)
            target[i] = palette[stored[i]];
        break;
    case DibCompression::Rle4:
        for (int i = 0; i < count; ++i)
            target[i] = palette[i % 2 == 0 ? stored[i / 2] >> 4 : stored[i / 2] & 0x0F];
        break;
    default:
        for (int i = 0; i < count; ++i)
            target[i] = qRgb(stored[3 * i + 2], stored[3 * i + 1], stored[3 * i]);
        break;
    }
    return {};
}

Status RlePlayer::delta()
{
    const std::optional<std::uint8_t> dx = reader_.u8();
    const std::optional<std::uint8_t> dy = dx ? reader_.u8() : std::nullopt;
    if (!dy)
        return corruptAt("delta is cut short in");
    const qint64 row = row_ + *dy;
    const qint64 x = x_ + *dx;
    if (x > canvas_.width())
        return corruptAt("delta moves past the end of");
    if (row >= canvas_.height() && (row > canvas_.height() || x > 0))
        return corruptAt("delta moves past the last row from");
    fillUndefinedUntil(row, x);
    return {};
}

void RlePlayer::endOfLine()
{
    if (row_ < canvas_.height())
        fillUndefinedUntil(row_ + 1, 0);
}

// Clears every pixel from the position reached up to (row, x), in storage order, and moves there.
void RlePlayer::fillUndefinedUntil(qint64 row, qint64 x)
{
    while (row_ < row && row_ < canvas_.height()) {
        if (x_ < canvas_.width()) {
            std::fill(rowPixels(row_) + x_, rowPixels(row_) + canvas_.width(), kUndefined);
            outcome_.leftUndefined = true;
        }
        ++row_;
        x_ = 0;
    }
    if (row_ < canvas_.height() && x_ < x) {
        std::fill(rowPixels(row_) + x_, rowPixels(row_) + x, kUndefined);
        outcome_.leftUndefined = true;
    }
    x_ = std::max(x_, x);
}

} // namespace

Result<RleOutcome> decodeRle(const DibHeader& header, PixelCanvas& canvas)
{
    return RlePlayer(header, canvas).play();
}

} // namespace kestrel::picture
