#pragma once

#include "base/Error.h"
#include "picture/bmp/DibHeader.h"

#include <QImage>

namespace kestrel::picture {

// Decodes the pixels a header describes, straight into the paint-ready image: RGB32, or
// premultiplied ARGB32 when the pixels carry alpha or some were left undefined. The size is
// checked against `maxPixels` and the data before anything is allocated.
Result<QImage> decodeDibPixels(const DibHeader& header, qint64 maxPixels);

} // namespace kestrel::picture
