#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QByteArrayView>

namespace kestrel::picture {

// A Windows metafile (placeable or plain) parsed into a picture that replays its records at the
// resolution of whatever rectangle it is drawn into. A file damaged part-way keeps the records
// before the damage; only a file with nothing valid to draw is an error. A placeable file's
// natural size is its bounds at `dpi`; a plain one's is its frame in its own units.
Result<Picture> decodeWmf(QByteArrayView bytes, const DecodeLimits& limits, double dpi);

} // namespace kestrel::picture
