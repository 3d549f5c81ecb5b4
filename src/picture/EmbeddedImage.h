#pragma once

#include "base/Error.h"

#include <QByteArrayView>
#include <QImage>

namespace kestrel::picture {

// Decodes a PNG or JPEG stream held inside a bitmap or icon, refusing it before decoding when
// its stated size passes `maxPixels`: PNG with libspng, which is made for untrusted input,
// JPEG with Qt's reader. The result is paint-ready.
Result<QImage> decodeEmbeddedImage(QByteArrayView stream, const char* format, qint64 maxPixels);

} // namespace kestrel::picture
