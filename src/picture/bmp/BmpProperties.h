#pragma once

#include <QByteArrayView>
#include <QSize>
#include <QStringList>

namespace kestrel::picture {

// What a .bmp/.dib file's headers hold, one "Name: value" line each: the kind and header
// version, the size, bits per pixel, compression, colours in the table and resolution.
QStringList describeBitmap(QByteArrayView fileBytes);

// The resolution the file's information header states, in pixels per metre; empty where it
// states none (a core header, or zeros).
QSize statedPixelsPerMetre(QByteArrayView fileBytes);

} // namespace kestrel::picture
