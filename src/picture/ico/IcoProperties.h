#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace kestrel::picture {

// What an .ico or .cur file holds, one "Name: value" line each: the kind and the number of
// entries, then every entry in the directory's order with its size, depth, storage and, for a
// cursor, its hotspot.
QStringList describeIcon(QByteArrayView fileBytes);

} // namespace kestrel::picture
