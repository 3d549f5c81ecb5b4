#pragma once

#include "base/Error.h"

#include <QByteArrayView>

#include <algorithm>

#include <vector>

namespace kestrel::picture::png {

enum class ColourType : int { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

// What the header chunk states, checked against what the format allows.
struct ImageLayout {
    qint64 width = 0;
    qint64 height = 0;
    int bitDepth = 0;
    ColourType colourType = ColourType::Grey;
    bool interlaced = false;

    int samplesPerPixel() const;
    // Bytes between a pixel and the one before it that the row filters pair it with: at least 1.
    int filterStride() const { return std::max(1, samplesPerPixel() * bitDepth / 8); }
    // Bytes of a row of `pixels` after its filter byte.
    qint64 rowBytes(qint64 pixels) const { return (pixels * samplesPerPixel() * bitDepth + 7) / 8; }
};

// The chunks a picture is drawn from, viewing the stream they were read from.
struct PngChunks {
    ImageLayout layout;
    QByteArrayView palette;      // 3 bytes an entry
    QByteArrayView transparency; // as the colour type defines it; empty when absent or unusable
    std::vector<QByteArrayView> imageData;
};

// Walks the stream's chunks up to the end of its image data, checking each one's checksum: a
// damaged critical chunk refuses the stream, a damaged ancillary one is passed over.
Result<PngChunks> readPngChunks(QByteArrayView stream);

// Whether the stream holds an alpha channel or a transparency chunk that applies.
bool hasTransparency(const PngChunks& chunks);

Error damagedPng(const QString& reason);

} // namespace kestrel::picture::png
