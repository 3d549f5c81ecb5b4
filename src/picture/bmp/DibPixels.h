#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/bmp/DibHeader.h"

#include <QImage>

namespace kestrel::picture {

// Decodes the pixels a header describes, straight into the paint-ready image: RGB32, or
// premultiplied ARGB32 when the pixels carry alpha or some were left undefined (RLE skips,
// rows missing from a file cut short, RLE data damaged: a file without one whole row or one
// RLE pixel is refused, and `cutShort`, when given, tells whether the data stopped early). The
// size is checked against the pixel limit and the data before anything is allocated; large
// pictures are decoded in bands of rows on several cores.
Result<QImage> decodeDibPixels(const DibHeader& header, const DecodeLimits& limits, bool* cutShort = nullptr);

// Whether a header's alpha channel shows: writers that leave it zero everywhere mean no alpha
// at all, and the picture is then opaque, as browsers show it.
bool hasVisibleAlpha(const DibHeader& header);

} // namespace kestrel::picture
