#pragma once

#include "picture/wmf/WmfDecoder.h"

#include <QImage>
#include <QPainter>

namespace kestrel::picture::fuzz {

// What the fuzzer and its replay test do with each input: decode, and play what decodes onto a
// small image, once at its natural aspect and once stretched, so that mapping and clipping see
// more than one scale.
inline void decodeAndPlay(QByteArrayView bytes)
{
    const Result<Picture> picture = decodeWmf(bytes, DecodeLimits{}, 96);
    if (!picture)
        return;
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (const QRectF& target : {QRectF(0, 0, 64, 48), QRectF(-20, 10, 200, 15)})
        picture->draw(painter, target, QRectF(0, 0, 64, 48));
}

} // namespace kestrel::picture::fuzz
