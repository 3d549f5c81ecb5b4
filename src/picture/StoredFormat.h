#pragma once

#include <QByteArrayView>
#include <QSize>

namespace kestrel::picture {

// What a file's headers state about the image it holds, to name it to the user. Read apart from
// decoding and only after it succeeded; 0 where a header does not say.

// Bits per pixel of a .bmp/.dib file's information header.
int bitmapBitsPerPixel(QByteArrayView fileBytes);

// Bits per pixel of the icon or cursor image shown at `shown`: the deepest one of that size,
// which is the one the decoder prefers.
int iconBitsPerPixel(QByteArrayView fileBytes, QSize shown);

} // namespace kestrel::picture
