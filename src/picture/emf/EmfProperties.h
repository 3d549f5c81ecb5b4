#pragma once

#include <QByteArrayView>
#include <QStringList>

namespace kestrel::picture {

// What an enhanced metafile holds, one "Name: value" line each: its frame, its reference
// device, the number of records and whether it carries GDI+ records.
QStringList describeEmf(QByteArrayView fileBytes);

} // namespace kestrel::picture
