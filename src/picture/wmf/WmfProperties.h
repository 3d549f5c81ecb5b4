#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace kestrel::picture {

// What a Windows metafile holds, one "Name: value" line each: its frame, the number of records,
// the fonts it names and the bitmaps it carries.
QStringList describeWmf(QByteArrayView fileBytes);

} // namespace kestrel::picture
