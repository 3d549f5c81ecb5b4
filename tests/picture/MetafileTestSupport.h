#pragma once

#include "PictureTestSupport.h"
#include "picture/Picture.h"

#include <QImage>
#include <QPainter>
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

// Mean difference, 0-255 a channel, of two pictures of one size within `area` (all of them by
// default), the reference laid over white.
inline double meanDifference(const QImage& ours, const QImage& reference, QRect area = {})
{
    QImage theirs(reference.size(), QImage::Format_RGB32);
    theirs.fill(Qt::white);
    QPainter(&theirs).drawImage(0, 0, reference);
    if (area.isNull())
        area = ours.rect();
    double total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    }
    return total / (3.0 * area.width() * area.height());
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
