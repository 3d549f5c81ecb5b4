#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/emf/EmfRecords.h"

#include <QByteArrayView>

namespace kestrel::picture::emf {

// Whether bytes start as an enhanced metafile: a header record with its signature.
bool hasEmfSignature(QByteArrayView bytes);

// Checks the header and walks the records by their own sizes up to the end record, the end of
// the file or the first record that cannot be walked over. Refuses only bytes whose header is
// no enhanced metafile's, and with Error 7 one whose bitmaps pass the memory the limits give.
// The bitmaps the records carry share the limits' metafile bitmap pixels and that memory.
Result<ParsedEmf> parseEmf(QByteArrayView bytes, const DecodeLimits& limits);

} // namespace kestrel::picture::emf
