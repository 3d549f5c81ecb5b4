#pragma once

#include "PictureTestSupport.h"
#include "picture/Picture.h"

#include <QImage>
#include <QRect>
#include <QString>

namespace kestrel::picture::test {

// What both metafile players' tests look at: a picture drawn over white, and the share of an
// area whose pixels come out near a colour.

inline QImage render(const Picture& picture, QSize size)
{
    return picture.rendered(size, Qt::white).convertToFormat(QImage::Format_RGB32);
}

// Near enough, alpha aside, to tell the colours a fixture draws apart.
inline bool near(QRgb a, QRgb b)
{
    return near(a | 0xFF000000, b | 0xFF000000, 60);
}

// The part of `area` whose pixels are near `colour`.
inline double share(const QImage& image, const QRect& area, QRgb colour)
{
    int matching = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            matching += near(image.pixel(x, y), colour) ? 1 : 0;
    return double(matching) / (area.width() * area.height());
}

// A corpus file decoded under the tiny limits is refused as too large, never for want of
// memory, or fits them and plays at its natural size. Empty when it does; else what went wrong.
inline QString tinyLimitFault(const Result<Picture>& picture)
{
    if (!picture)
        return picture.error().number == ErrOutOfMemory ? picture.error().text : QString();
    if (!withinTinyLimit(picture->naturalSize()))
        return QStringLiteral("the natural size passes the tiny limit");
    if (render(picture.value(), picture->naturalSize()).isNull())
        return QStringLiteral("it does not play at its natural size");
    return {};
}

} // namespace kestrel::picture::test
