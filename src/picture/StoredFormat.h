#pragma once

#include <QByteArrayView>
#include <QSize>

namespace kestrel::picture {

// What a file's headers state about the image it holds, to name it to the user. Read apart from
// decoding and only after it succeeded; 0 where a header does not say.

// Bits per pixel of a .bmp/.dib file's information header.
int bitmapBitsPerPixel(QByteArrayView fileBytes);

// Bits per pixel of an icon or cursor file's entry, 0 upward in the directory's order.
int iconBitsPerPixel(QByteArrayView fileBytes, int entry);

} // namespace kestrel::picture
