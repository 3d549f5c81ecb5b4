/*
 * Scales both sides of an image control by one step, computing in twips but checking the limits in
 * pixels, and sets them only when both pass.
 */
#include "frame/Zoom.h"

#include "platform/ImageControl.h"
#include "platform/Twips.h"

namespace {

bool withinZoomLimits(double pixels) { return pixels >= 1.0 && pixels <= kLargestZoomPixels; }

double zoomed(double twips, ZoomDirection direction)
{
    return direction == ZoomDirection::In ? twips * kZoomFactor : twips / kZoomFactor;
}

} // namespace

void ZoomImage(kestrel::ImageControl& image, ZoomDirection direction)
{
    image.SetStretch(true);
    const double width = zoomed(image.Width(), direction);
    const double height = zoomed(image.Height(), direction);
    // A width of 30000 pixels would grow to 37500, so the height stays too.
    if (!withinZoomLimits(width / kestrel::twipsPerPixelX()) || !withinZoomLimits(height / kestrel::twipsPerPixelY()))
        return;
    image.SetWidth(width);
    image.SetHeight(height);
}
