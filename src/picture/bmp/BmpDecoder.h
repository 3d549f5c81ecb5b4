#pragma once

#include "base/Error.h"
#include "picture/Limits.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace kestrel::picture {

// A whole .bmp/.dib file: BITMAPFILEHEADER first, or a headerless DIB. The image is RGB32, or
// premultiplied ARGB32 when the file carries alpha or leaves pixels undefined (which then are
// transparent). `cutShort`, when given, tells whether the file ended before its last row.
Result<QImage> decodeBmp(QByteArrayView fileBytes, const DecodeLimits& limits, bool* cutShort = nullptr);

// Whether a file without the "BM" signature starts straight with a Windows or core information
// header whose fields make sense, as many .dib files do.
bool isHeaderlessDib(QByteArrayView fileBytes);

// A packed DIB as metafile records carry it: information header, colour table, then the bits.
Result<QImage> decodeDib(QByteArrayView dib, const DecodeLimits& limits);

// An icon image in BMP form: a packed DIB whose height counts the colour (XOR) bitmap and the
// 1-bit AND mask below it; `directorySize` stands in where the header leaves a side out. The
// result is premultiplied ARGB32; `cutShort` as for decodeBmp, for the colour bitmap.
Result<QImage> decodeIconDib(QByteArrayView dib, QSize directorySize, const DecodeLimits& limits,
                             bool* cutShort = nullptr);

} // namespace kestrel::picture
