#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>

namespace kestrel::picture {

// An enhanced metafile parsed into a picture that replays its records at the resolution of
// whatever rectangle it is drawn into. Its natural size is its frame at `dpi`. A file damaged
// part-way keeps the records before the damage; a file whose records are all GDI+ ones opens
// as what its GDI records draw, which may be nothing.
Result<Picture> decodeEmf(QByteArrayView bytes, const DecodeLimits& limits, double dpi);

// Whether bytes start as an enhanced metafile: a header record with its signature.
bool hasEmfSignature(QByteArrayView bytes);

} // namespace kestrel::picture
