/*
 * Words the label's two readouts from the picture's own data, counting entries and frames from 1
 * where the code counts from 0.
 */
#include "viewer/PictureReadout.h"

#include "picture/Picture.h"

#include <QColor>

using kestrel::picture::Picture;

QString EntryReadout(const Picture& picture, std::optional<std::size_t> frame)
{
    if (const auto& animation = picture.animation(); animation && frame)
        return QStringLiteral("frame %1 of %2").arg(*frame + 1).arg(animation->frames.size());
    const kestrel::picture::StoredFormat& format = picture.storedFormat();
    // Zero entries, like one, give an empty text.
    if (format.entryCount <= 1)
        return {};
    return QStringLiteral("entry %1 of %2").arg(format.entry + 1).arg(format.entryCount);
}

QString PixelReadout(const Picture& picture, QPoint pixel)
{
    const QString place = QStringLiteral("x %1 y %2").arg(pixel.x()).arg(pixel.y());
    // A metafile has no stored pixels, and pixelColor needs a position inside the image.
    if (picture.isMetafile() || !picture.image().valid(pixel))
        return place;
    const QColor colour = picture.image().pixelColor(pixel);
    return QStringLiteral("%1   %2  alpha %3").arg(place, colour.name(QColor::HexRgb).toUpper()).arg(colour.alpha());
}
