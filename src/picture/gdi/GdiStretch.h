#pragma once

#include <QImage>
#include <QSize>

namespace kestrel::picture::gdi {

// A bitmap made smaller for drawing, as the device context's stretching mode merges the pixels
// that fall on one device pixel: averaged (halftone), one of them kept (colour on colour), or
// combined bit by bit, AND keeping dark pixels (black on white), OR keeping light ones (white on
// black). `size` is at most the bitmap's own in both directions.
QImage shrunkForStretchMode(const QImage& bitmap, QSize size, int stretchMode);

} // namespace kestrel::picture::gdi
