#pragma once

#include "picture/png/PngChunks.h"

#include <QImage>

namespace kestrel::picture::png {

// Draws the stream's pixels into `image`, of its size and in ARGB32_Premultiplied (RGB32 when
// the stream has no transparency): inflates the image data a row at a time, undoes each row's
// filter and converts it while it is still in the cache. Damaged or missing data refuses the
// whole picture.
Result<QImage> decodePng(const PngChunks& chunks, QImage image);

} // namespace kestrel::picture::png
