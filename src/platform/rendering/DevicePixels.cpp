#include "platform/rendering/DevicePixels.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace kestrel {

QRect paintInDevicePixels(QPainter& painter, const QRect& logical)
{
    const QTransform toDevice = painter.deviceTransform();
    const QPointF corner = toDevice.map(QPointF(0, 0));
    const QPointF origin(std::round(corner.x()), std::round(corner.y()));
    const QTransform fromOrigin = QTransform::fromTranslate(origin.x(), origin.y());
    painter.setWorldTransform(fromOrigin * toDevice.inverted() * painter.worldTransform());
    return toDevice.mapRect(QRectF(logical)).translated(-origin).toAlignedRect();
}

int logicalPixelsCovering(int devicePixels, double ratio)
{
    // The tolerance keeps an exact quotient such as 125 / 1.25 from rounding up to 101.
    return int(std::ceil(devicePixels / ratio - 1e-9));
}

} // namespace kestrel
