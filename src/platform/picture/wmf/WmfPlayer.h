#pragma once

#include "platform/Error.h"
#include "platform/picture/Picture.h"

#include <QByteArrayView>

namespace kestrel::picture {

// A Windows metafile (placeable or plain) parsed into a picture that replays its records at the
// resolution of whatever rectangle it is drawn into. A file damaged part-way keeps the records
// before the damage; only a file with nothing valid to draw is an error.
Result<Picture> decodeWmf(QByteArrayView bytes);

} // namespace kestrel::picture
