#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace kestrel::picture {

// What a .bmp/.dib file's headers hold, one "Name: value" line each: the kind and header
// version, the size, bits per pixel, compression, colours in the table and resolution.
QStringList describeBitmap(QByteArrayView fileBytes);

} // namespace kestrel::picture
