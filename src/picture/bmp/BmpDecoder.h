#pragma once

#include "base/Error.h"
#include "picture/Limits.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace kestrel::picture {

// A whole .bmp/.dib file, BITMAPFILEHEADER first. The image is RGB32, or premultiplied ARGB32
// when the file carries alpha or leaves pixels undefined (which then are transparent).
Result<QImage> decodeBmp(QByteArrayView fileBytes, const DecodeLimits& limits);

// A packed DIB as metafile records carry it: information header, colour table, then the bits.
Result<QImage> decodeDib(QByteArrayView dib, const DecodeLimits& limits);

// An icon image in BMP form: a packed DIB whose height counts the colour (XOR) bitmap and the
// 1-bit AND mask below it; `directorySize` stands in where the header leaves a side out. The
// result is premultiplied ARGB32.
Result<QImage> decodeIconDib(QByteArrayView dib, QSize directorySize, const DecodeLimits& limits);

} // namespace kestrel::picture
