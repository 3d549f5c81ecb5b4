#pragma once

#include "platform/Error.h"
#include "platform/picture/Picture.h"

#include <QByteArrayView>
#include <QImage>

namespace kestrel::picture {

// A whole .bmp/.dib file, BITMAPFILEHEADER first. The image is RGB32, or premultiplied ARGB32
// when the file carries alpha or leaves pixels undefined (which then are transparent).
Result<QImage> decodeBmp(QByteArrayView fileBytes, qint64 maxPixels = kMaxPicturePixels);

// A packed DIB as metafile records carry it: information header, colour table, then the bits.
Result<QImage> decodeDib(QByteArrayView dib, qint64 maxPixels = kMaxPicturePixels);

} // namespace kestrel::picture
