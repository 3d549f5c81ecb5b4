#pragma once

#include "picture/png/PngChunks.h"

#include <QImage>

namespace kestrel::picture::png {

// What the rows take once inflated, their filter bytes included: the decoder holds them all
// while it draws.
qint64 inflatedSize(const ImageLayout& layout);

// Whether the image data is long enough to inflate to every row even at deflate's highest
// ratio, so that a short stream claiming a large picture is refused before anything is
// allocated for it.
bool imageDataMayFill(const PngChunks& chunks);

// Draws the stream's pixels into `image`, of its size and in ARGB32_Premultiplied (RGB32 when
// the stream has no transparency): inflates the image data in one go, then undoes each row's
// filter in place and converts it while it is still in the cache. Damaged or missing data
// refuses the whole picture.
Result<QImage> decodePng(const PngChunks& chunks, QImage image);

} // namespace kestrel::picture::png
