#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/bmp/BmpDecoder.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>

namespace kestrel::picture {

// An icon image in BMP form: a packed DIB whose height counts the colour (XOR) bitmap and the
// 1-bit AND mask below it; `directorySize` stands in where the header leaves a side out. The
// result is premultiplied ARGB32; `facts` as for decodeBmp, for the colour bitmap.
Result<QImage> decodeIconDib(QByteArrayView dib, QSize directorySize, const DecodeLimits& limits,
                             DibFacts* facts = nullptr);

} // namespace kestrel::picture
