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

// Whether the file starts as a metafile does: the placeable key, or a plain header of nine words
// of a known version, in memory (1) or on disk (2).
bool hasWmfSignature(QByteArrayView bytes);

} // namespace kestrel::picture
