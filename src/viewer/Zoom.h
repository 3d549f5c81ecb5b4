#pragma once

#include <QSize>

namespace kestrel {
class ImageControl;
}

// Zoom steps on an image control: stretching on, each side multiplied or divided by 1.25.
inline constexpr double kZoomFactor = 1.25;
// Neither side goes below one pixel or past this many pixels of the screen; a step that would
// cross either limit leaves both sides as they are, so the proportions stay.
inline constexpr double kLargestZoomPixels = 32767.0;

enum class ZoomDirection { In, Out };

void ZoomImage(kestrel::ImageControl& image, ZoomDirection direction);
// The largest size with the picture's own proportions at which all of it fits `area` (logical
// pixels, measured from the control's corner), within the same limits as a step.
void FitImage(kestrel::ImageControl& image, QSize area);
