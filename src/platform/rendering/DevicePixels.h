#pragma once

#include <QRect>

class QPainter;

namespace kestrel {

// Turns a widget's painter to device pixels: one unit is one pixel of the screen, whatever the
// device pixel ratio, and the origin is the device pixel nearest the widget's top-left corner
// (at a ratio such as 1.25 that corner may fall inside a pixel). Returns `logical`, a rectangle
// in the widget's own coordinates, in the new ones, widened to whole pixels.
QRect paintInDevicePixels(QPainter& painter, const QRect& logical);

// How many logical pixels cover `devicePixels` at `ratio`.
int logicalPixelsCovering(int devicePixels, double ratio);

} // namespace kestrel
