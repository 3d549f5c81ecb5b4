#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace kestrel::picture {

// Decodes a PNG or JPEG stream held inside a bitmap or icon, refusing it before decoding when
// its stated size passes `maxPixels` or its pixels `maxBytes`: PNG with our own decoder (png/),
// JPEG with Qt's reader. The result is paint-ready.
Result<QImage> decodeEmbeddedImage(QByteArrayView stream, const char* format, qint64 maxPixels, qint64 maxBytes);

bool isPngStream(QByteArrayView bytes);

// What a PNG stream's header chunk states, read without decoding: its sides, and its bits per
// pixel (0 for a colour type the format does not define). Nothing when the stream is too short.
struct PngHeader {
    qint64 width = 0;
    qint64 height = 0;
    int bitsPerPixel = 0;
};
std::optional<PngHeader> readPngHeader(QByteArrayView png);

} // namespace kestrel::picture
