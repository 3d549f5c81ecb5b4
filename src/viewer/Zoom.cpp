#include "viewer/Zoom.h"

#include "platform/design/Twips.h"
#include "platform/widgets/ImageControl.h"

#include <algorithm>
#include <cmath>

namespace {

bool withinZoomLimits(double pixels) { return pixels >= 1.0 && pixels <= kLargestZoomPixels; }

double zoomed(double twips, ZoomDirection direction)
{
    return direction == ZoomDirection::In ? twips * kZoomFactor : twips / kZoomFactor;
}

// Sets a stretched size in twips unless either side, in pixels of the screen, is out of bounds.
void setSizeWithinLimits(kestrel::ImageControl& image, double width, double height)
{
    const double ratio = image.devicePixelRatioF();
    if (!withinZoomLimits(width / kestrel::twipsPerPixelX() * ratio) ||
        !withinZoomLimits(height / kestrel::twipsPerPixelY() * ratio))
        return;
    image.SetWidth(width);
    image.SetHeight(height);
}

} // namespace

void ZoomImage(kestrel::ImageControl& image, ZoomDirection direction)
{
    image.SetStretch(true);
    setSizeWithinLimits(image, zoomed(image.Width(), direction), zoomed(image.Height(), direction));
}

void FitImage(kestrel::ImageControl& image, QSize area)
{
    const QSize natural = image.Picture().naturalSize();
    const double ratio = image.devicePixelRatioF();
    const QSize room = area - QSize(image.x(), image.y());
    if (natural.isEmpty() || room.isEmpty())
        return;
    // Whole device pixels inside the room, so that rounding never brings a scroll bar back.
    const double scale = std::min(std::floor(room.width() * ratio) / natural.width(),
                                  std::floor(room.height() * ratio) / natural.height());
    image.SetStretch(true);
    setSizeWithinLimits(image, kestrel::pixelsToTwipsX(natural.width() * scale / ratio),
                        kestrel::pixelsToTwipsY(natural.height() * scale / ratio));
}
