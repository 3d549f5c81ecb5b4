#pragma once

#include "picture/png/PngChunks.h"

#include <QRgb>

#include <array>

namespace kestrel::picture::png {

// Turns unfiltered rows into paint-ready pixels: premultiplied ARGB, opaque wherever the stream
// has neither alpha nor a transparent colour. Samples of 16 bits keep their high byte; those of
// fewer than 8 are scaled to the full range. Palette indexes past the palette are black.
class RowConverter {
public:
    explicit RowConverter(const PngChunks& chunks);

    void convert(const uchar* row, QRgb* pixels, qsizetype count) const;

private:
    void fillGreyTable();
    void fillPaletteTable(const PngChunks& chunks);
    void convertKeyed(const uchar* row, QRgb* pixels, qsizetype count) const;
    void convertWide(const uchar* row, QRgb* pixels, qsizetype count) const;

    ImageLayout layout_;
    // The colour of each value of a sample of at most 8 bits, for palette and grey rows.
    std::array<QRgb, 256> colours_{};
    // The colour drawn transparent, in the stream's own sample values; -1 when none is.
    std::array<int, 3> key_{-1, -1, -1};
};

} // namespace kestrel::picture::png
