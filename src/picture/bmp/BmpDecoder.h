#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace kestrel::picture {

// What decoding a bitmap learnt besides its pixels, from the header it decoded them by.
struct DibFacts {
    // The data ended before the last row; what was there is shown. A file caught while it is
    // being written looks like this.
    bool cutShort = false;
    // As the information header states it (0 where it leaves the depth to an embedded stream).
    int bitsPerPixel = 0;
};

// A whole .bmp/.dib file: BITMAPFILEHEADER first, or a headerless DIB. The image is RGB32, or
// premultiplied ARGB32 when the file carries alpha or leaves pixels undefined (which then are
// transparent). `cutShort`, when given, tells whether the file ended before its last row.
Result<QImage> decodeBmp(QByteArrayView fileBytes, const DecodeLimits& limits, bool* cutShort = nullptr);

// The same file as a picture that carries its stored depth and whether it was cut short.
Result<Picture> decodeBitmapPicture(QByteArrayView fileBytes, const DecodeLimits& limits);

// Whether a file without the "BM" signature starts straight with a Windows or core information
// header whose fields make sense, as many .dib files do.
bool isHeaderlessDib(QByteArrayView fileBytes);

// Whether the file is a bitmap by its first bytes: "BM", or a headerless DIB.
bool hasBitmapSignature(QByteArrayView fileBytes);

// A packed DIB as metafile records carry it: information header, colour table, then the bits.
Result<QImage> decodeDib(QByteArrayView dib, const DecodeLimits& limits);

} // namespace kestrel::picture
