#pragma once

#include <QRect>

class QPainter;
class QTransform;

namespace kestrel {

// Turns a widget's painter to device pixels: one unit is one pixel of the screen, whatever the
// device pixel ratio, and the origin is the device pixel nearest the widget's top-left corner
// (at a ratio such as 1.25 that corner may fall inside a pixel). Returns `logical`, a rectangle
// in the widget's own coordinates, in the new ones, widened to whole pixels.
QRect paintInDevicePixels(QPainter& painter, const QRect& logical);

// `logical`, a rectangle in a widget's own coordinates, in the device pixels that painting in
// device pixels counts from its origin; `toDevice` takes the widget's coordinates to the device's.
QRect devicePixelsOf(const QTransform& toDevice, const QRect& logical);

// How a widget `inWindow` from its window's corner is painted on a window of device pixel ratio
// `ratio`, as its painter's device transform has it.
QTransform widgetToDevice(QPoint inWindow, double ratio);

// How many logical pixels cover `devicePixels` at `ratio`.
int logicalPixelsCovering(int devicePixels, double ratio);

} // namespace kestrel
