#pragma once

namespace kestrel {
class ImageControl;
}

// Zoom steps on an image control: stretching on, each side multiplied or divided by 1.25.
inline constexpr double kZoomFactor = 1.25;
// Neither side goes below one pixel or past this many pixels; a step that would cross either
// limit leaves both sides as they are, so the proportions stay.
inline constexpr double kLargestZoomPixels = 32767.0;

enum class ZoomDirection { In, Out };

void ZoomImage(kestrel::ImageControl& image, ZoomDirection direction);
