#pragma once

#include "platform/Error.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace kestrel::picture {

// An icon image in BMP form: a packed DIB whose height counts the colour (XOR) bitmap and the
// 1-bit AND mask below it. The result is premultiplied ARGB32.
Result<QImage> decodeIconBitmap(QByteArrayView dib, QSize directorySize, qint64 maxPixels);

} // namespace kestrel::picture
