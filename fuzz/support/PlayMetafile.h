#pragma once

#include "base/Error.h"
#include "picture/Limits.h"
#include "picture/Picture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace kestrel::picture::fuzz {

// The small image every input is played onto.
inline constexpr QRectF kCanvas(0, 0, 64, 48);

inline QImage blankCanvas()
{
    QImage image(kCanvas.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// A metafile decoder: decodeWmf or decodeEmf.
using Decode = Result<Picture> (*)(QByteArrayView, const DecodeLimits&, double);

// What fuzz_wmf, fuzz_emf and their replay tests do with each input: decode, and play what
// decodes onto a small image, once at its natural aspect and once stretched, so that mapping
// and clipping see more than one scale.
template <Decode decode>
void decodeAndPlay(QByteArrayView bytes)
{
    const Result<Picture> picture = decode(bytes, DecodeLimits{}, 96);
    if (!picture)
        return;
    QImage image = blankCanvas();
    QPainter painter(&image);
    for (const QRectF& target : {kCanvas, QRectF(-20, 10, 200, 15)})
        picture->draw(painter, target, kCanvas);
}

// What fuzz_wmf_natural does: play what decodes at its natural size onto the small image, as a
// viewer plays the part of a large picture on the screen, so that what a replay costs at full
// size is what the fuzzer's -timeout sees.
template <Decode decode>
void decodeAndPlayAtNaturalSize(QByteArrayView bytes)
{
    const Result<Picture> picture = decode(bytes, DecodeLimits{}, 96);
    if (!picture)
        return;
    QImage image = blankCanvas();
    QPainter painter(&image);
    painter.setClipRect(kCanvas);
    picture->draw(painter, QRectF(QPointF(0, 0), QSizeF(picture->naturalSize())), kCanvas);
}

// Text needs fonts, fonts need a GUI application.
inline int startGuiApplication(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

inline int runInput(void (*step)(QByteArrayView), const std::uint8_t* data, std::size_t size)
{
    step(QByteArrayView(data, qsizetype(size)));
    // The font cache trims itself from a timer; without an event loop every font of every
    // input would stay.
    QCoreApplication::processEvents();
    return 0;
}

} // namespace kestrel::picture::fuzz
