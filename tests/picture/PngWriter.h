#pragma once

// Writes PNG streams in memory of any colour type, depth and filter, interlaced or not, so that
// tests can make exactly the stream they need (damaged ones included).

#include <QByteArray>
#include <QtEndian>

#include <cstdlib>
#include <functional>

namespace kestrel::picture::test {

inline quint32 pngCrc(QByteArrayView bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data, bool damageCrc = false)
{
    QByteArray chunk(4, 0);
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(pngCrc(body) ^ (damageCrc ? 1u : 0u), crc.data());
    return chunk + body + crc;
}

// What a row filter adds back to a byte, from the bytes to its left, above it and above that,
// as the format defines it (0 to 4; nothing for others).
inline int pngPredictor(int filter, int left, int above, int upperLeft)
{
    const int estimate = left + above - upperLeft;
    const int fromLeft = std::abs(estimate - left);
    const int fromAbove = std::abs(estimate - above);
    const int fromUpperLeft = std::abs(estimate - upperLeft);
    switch (filter) {
    case 1: return left;
    case 2: return above;
    case 3: return (left + above) / 2;
    case 4: return fromLeft <= fromAbove && fromLeft <= fromUpperLeft ? left : fromAbove <= fromUpperLeft ? above : upperLeft;
    default: return 0;
    }
}

// A zlib stream of `bytes`, as Qt compresses them (its 4-byte length prefix dropped).
inline QByteArray zlibStream(const QByteArray& bytes) { return qCompress(bytes).mid(4); }

struct PngLayout {
    int width = 1;
    int height = 1;
    int bitDepth = 8;
    int colourType = 6;
    bool interlaced = false;
    QByteArray palette;      // PLTE's contents, when not empty
    QByteArray transparency; // tRNS's contents, when not empty
    // Sample `channel` of the pixel at x, y, within the bit depth.
    std::function<int(int x, int y, int channel)> sample;
    // The filter of the row of pass `pass` (0 without interlacing) at `row`; 5 and up are not
    // filters, written as they stand.
    std::function<int(int pass, int row)> filter = [](int, int row) { return row % 5; };
};

inline int pngChannels(int colourType) { return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1; }

inline QByteArray packedPngRow(const PngLayout& layout, int y, int left, int across, int columns)
{
    const int channels = pngChannels(layout.colourType);
    QByteArray row(qsizetype((columns * channels * layout.bitDepth + 7) / 8), 0);
    for (int i = 0; i < columns * channels; ++i) {
        const int value = layout.sample(left + i / channels * across, y, i % channels);
        if (layout.bitDepth == 16) {
            row[2 * i] = char(value >> 8);
            row[2 * i + 1] = char(value);
        } else {
            const int bit = i * layout.bitDepth;
            row[bit / 8] = char(row[bit / 8] | (value << (8 - layout.bitDepth - bit % 8)));
        }
    }
    return row;
}

// The filter type, then each byte less what the filter predicts from the bytes before it.
inline QByteArray filteredPngRow(const QByteArray& row, const QByteArray& above, int filter, int stride)
{
    QByteArray out(1, char(filter));
    for (qsizetype i = 0; i < row.size(); ++i) {
        const int left = i >= stride ? uchar(row[i - stride]) : 0;
        const int upperLeft = i >= stride ? uchar(above[i - stride]) : 0;
        out.append(char(uchar(row[i]) - pngPredictor(filter, left, uchar(above[i]), upperLeft)));
    }
    return out;
}

// The rows as they are inflated: every pass of the picture, each row filtered.
inline QByteArray pngImageRows(const PngLayout& layout)
{
    static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr int kWhole[1][4] = {{0, 0, 1, 1}};
    const int stride = std::max(1, pngChannels(layout.colourType) * layout.bitDepth / 8);
    QByteArray rows;
    const int passes = layout.interlaced ? 7 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int* grid = layout.interlaced ? kPasses[pass] : kWhole[0];
        const int columns = layout.width > grid[0] ? (layout.width - grid[0] + grid[2] - 1) / grid[2] : 0;
        QByteArray above;
        for (int y = grid[1], row = 0; y < layout.height && columns > 0; y += grid[3], ++row) {
            const QByteArray packed = packedPngRow(layout, y, grid[0], grid[2], columns);
            above.resize(packed.size(), 0);
            rows.append(filteredPngRow(packed, above, layout.filter(pass, row), stride));
            above = packed;
        }
    }
    return rows;
}

inline QByteArray pngHeader(const PngLayout& layout)
{
    QByteArray header(13, 0);
    qToBigEndian<quint32>(quint32(layout.width), header.data());
    qToBigEndian<quint32>(quint32(layout.height), header.data() + 4);
    header[8] = char(layout.bitDepth);
    header[9] = char(layout.colourType);
    header[12] = char(layout.interlaced ? 1 : 0);
    return pngChunk("IHDR", header);
}

// A whole stream whose image data is `imageData` (by default the layout's rows, compressed).
inline QByteArray pngStream(const PngLayout& layout, const QByteArray& imageData)
{
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + pngHeader(layout);
    if (!layout.palette.isEmpty())
        png += pngChunk("PLTE", layout.palette);
    if (!layout.transparency.isEmpty())
        png += pngChunk("tRNS", layout.transparency);
    return png + pngChunk("IDAT", imageData) + pngChunk("IEND", {});
}

inline QByteArray pngStream(const PngLayout& layout) { return pngStream(layout, zlibStream(pngImageRows(layout))); }

} // namespace kestrel::picture::test
