#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QRgb>

#include <array>
#include <cstdint>
#include <optional>

namespace kestrel::picture {

// The pixel encodings, named once for Windows and OS/2 headers: their numbers overlap (3 and 4
// mean different things in each), so a header's own code is translated on reading.
enum class DibCompression { Rgb, Rle8, Rle4, Rle24, Bitfields, AlphaBitfields, Jpeg, Png, Huffman1D };

QString compressionName(DibCompression compression);

struct ChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};

// Everything the pixel stage needs, read from an information header and its colour table.
// Nothing here has been checked against the memory limit yet: width and height are as the
// header gives them, so that an icon can still replace them with its directory's values.
struct DibHeader {
    std::uint32_t headerSize = 0;
    qint64 width = 0;
    qint64 height = 0; // number of rows, without the sign that marks top-down order
    bool topDown = false;
    int planes = 0;
    int bitCount = 0;
    DibCompression compression = DibCompression::Rgb;
    ChannelMasks masks; // for 16 and 32 bits per pixel
    bool hasAlpha = false;
    std::uint32_t imageSize = 0; // biSizeImage: only trusted to bound an embedded stream
    // Opaque colours. Every entry exists, so any 8-bit index is safe: entries the file lacks
    // are black.
    std::array<QRgb, 256> palette{};
    QByteArrayView bits; // from the first pixel byte to the end of the data
};

// Reads the information header at the start of `dib`. `bitsOffset` is where the file header
// says the pixels start (relative to `dib`); a packed DIB has none and its pixels follow the
// colour table.
Result<DibHeader> readDibHeader(QByteArrayView dib, std::optional<qint64> bitsOffset = std::nullopt);

// Only the header sizes Windows writes: an OS/2 2.x header, of any size from 16 to 64 bytes, is
// too easily met by chance at the start of some other file.
bool isWindowsOrCoreHeaderSize(std::uint32_t size);

// Bytes per stored row: rows are padded to whole 32-bit words.
std::optional<qint64> dibRowStride(qint64 width, int bitCount);

} // namespace kestrel::picture
