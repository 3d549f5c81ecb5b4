/*
 * Converts between a widget's logical coordinates and whole device pixels. paintInDevicePixels and
 * devicePixelsOf share deviceOrigin, so the painter and the rectangles count from the same rounded
 * corner.
 */
#include "platform/rendering/DevicePixels.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace kestrel {

namespace {

QPointF deviceOrigin(const QTransform& toDevice)
{
    const QPointF corner = toDevice.map(QPointF(0, 0));
    return QPointF(std::round(corner.x()), std::round(corner.y()));
}

} // namespace

QRect paintInDevicePixels(QPainter& painter, const QRect& logical)
{
    const QTransform toDevice = painter.deviceTransform();
    const QPointF origin = deviceOrigin(toDevice);
    const QTransform fromOrigin = QTransform::fromTranslate(origin.x(), origin.y());
    // Undoing the whole device transform leaves just the shift to the origin.
    painter.setWorldTransform(fromOrigin * toDevice.inverted() * painter.worldTransform());
    return devicePixelsOf(toDevice, logical);
}

QRect devicePixelsOf(const QTransform& toDevice, const QRect& logical)
{
    // At ratio 1.25, a widget 1 from the window's edge has its corner at 1.25 and its origin at 1;
    // a logical span 0 to 10 maps to 1.25 to 13.75, becomes 0.25 to 12.75, and widens to 0 to 13.
    return toDevice.mapRect(QRectF(logical)).translated(-deviceOrigin(toDevice)).toAlignedRect();
}

QTransform widgetToDevice(QPoint inWindow, double ratio)
{
    return QTransform::fromTranslate(inWindow.x(), inWindow.y()) * QTransform::fromScale(ratio, ratio);
}

int logicalPixelsCovering(int devicePixels, double ratio)
{
    // The tolerance keeps an exact quotient such as 125 / 1.25 from rounding up to 101.
    return int(std::ceil(devicePixels / ratio - 1e-9));
}

} // namespace kestrel
