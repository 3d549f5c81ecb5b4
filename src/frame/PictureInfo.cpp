/*
 * Builds the line from the picture's natural size, its stored format and the control's scale, and
 * gives an empty string for a null picture.
 */
#include "frame/PictureInfo.h"

#include "platform/widgets/ImageControl.h"

#include <cmath>

namespace {

using kestrel::picture::StoredFormat;

QString formatText(const StoredFormat& format)
{
    // Without a positive depth the kind stands alone.
    if (format.bitsPerPixel <= 0)
        return format.kind;
    return QStringLiteral("%1-bit %2").arg(format.bitsPerPixel).arg(format.kind);
}

// Whole percents; below one percent, two significant digits, so that a tiny zoom never reads 0%.
QString percentText(double scale)
{
    const double percent = scale * 100.0;
    if (percent >= 1.0)
        return QStringLiteral("%1%").arg(std::lround(percent));
    // A scale of 0.00456 gives 0.46%, while 0.256 takes the branch above and rounds to 26%.
    return QStringLiteral("%1%").arg(percent, 0, 'g', 2);
}

} // namespace

QString PictureInfoText(const kestrel::ImageControl& image)
{
    const kestrel::picture::Picture& picture = image.Picture();
    if (picture.isNull())
        return {};
    const QSize natural = picture.naturalSize();
    return QStringLiteral("%1 x %2   %3   %4")
        .arg(natural.width())
        .arg(natural.height())
        .arg(formatText(picture.storedFormat()), percentText(image.Scale()));
}
