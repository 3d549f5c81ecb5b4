#pragma once

#include "platform/Error.h"
#include "platform/picture/Picture.h"

#include <QByteArrayView>

namespace kestrel::picture {

// An .ico or .cur file: the largest entry, then the deepest. A cursor keeps its hotspot.
Result<Picture> decodeIcon(QByteArrayView fileBytes, qint64 maxPixels = kMaxPicturePixels);

} // namespace kestrel::picture
