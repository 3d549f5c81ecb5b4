#include "MetafileHandler.h"

#include "PlayDeadline.h"

#include "picture/Formats.h"
#include "picture/Limits.h"
#include "picture/Loader.h"

#include <QIODevice>
#include <QImage>
#include <QVariant>
#include <QtDebug>

namespace kestrel::imageformat {

namespace {

// More than any format's signature needs.
constexpr qint64 kSignatureBytes = 64;
// Metafile sizes are their inches at the resolution Qt programs lay images out in.
constexpr double kMetafileDpi = 96;
// The host program waits while a metafile plays, often in the thread that runs its windows.
// What the thumbnailer allows one picture: a play that takes longer is a hostile or broken file,
// or a size no program should ask for.
constexpr std::chrono::seconds kPlayTimeLimit{10};

// All of the device, or nothing when it holds more than any picture file may. Read in pieces:
// asking QIODevice for the largest size at once would allocate all of it first.
QByteArray readWhole(QIODevice& device, qint64 maxBytes)
{
    constexpr qint64 kPiece = 1 << 16;
    QByteArray bytes;
    while (bytes.size() <= maxBytes) {
        const QByteArray piece = device.read(kPiece);
        if (piece.isEmpty())
            return bytes;
        bytes.append(piece);
    }
    return {};
}

// The format the bytes begin, when it is one of those offered to other programs.
const picture::PictureFormat* offeredFormatOf(QByteArrayView bytes)
{
    const picture::PictureFormat* format = picture::recogniseFormat(bytes, QString());
    return format && format->offeredToOtherPrograms ? format : nullptr;
}

} // namespace

QByteArray MetafileHandler::formatOf(QIODevice* device)
{
    const picture::PictureFormat* format = device ? offeredFormatOf(device->peek(kSignatureBytes)) : nullptr;
    return format ? QByteArray(format->extensions.front().extension) : QByteArray();
}

bool MetafileHandler::isFormatName(const QByteArray& name)
{
    for (const picture::PictureFormat& format : picture::pictureFormats()) {
        if (format.offeredToOtherPrograms && name == format.extensions.front().extension)
            return true;
    }
    return false;
}

bool MetafileHandler::canRead() const
{
    const QByteArray format = formatOf(device());
    if (format.isEmpty())
        return false;
    setFormat(format);
    return true;
}

const picture::Picture* MetafileHandler::decoded() const
{
    if (!decodeTried_ && device()) {
        decodeTried_ = true;
        const picture::DecodeLimits limits;
        const QByteArray bytes = readWhole(*device(), limits.fileBytes);
        if (!offeredFormatOf(bytes))
            return nullptr;
        Result<picture::Picture> result = picture::decodePicture(bytes, QString(), limits, kMetafileDpi);
        if (result)
            picture_ = std::move(result).value();
    }
    return picture_ ? &*picture_ : nullptr;
}

bool MetafileHandler::read(QImage* image)
{
    const picture::Picture* picture = decoded();
    if (!picture || !image)
        return false;
    const QSize size = scaledSize_.isValid() && !scaledSize_.isEmpty() ? scaledSize_ : picture->naturalSize();
    if (qint64(size.width()) * size.height() > picture::DecodeLimits{}.pixels)
        return false;
    const PlayDeadline deadline(kPlayTimeLimit);
    QImage drawn = picture->rendered(size, Qt::transparent, deadline.stop());
    // A picture cut off part way is no picture: the host would show it, or keep it as the file's
    // thumbnail, as if it were whole.
    if (deadline.hasPassed()) {
        qWarning("kestrel-imageformat: the picture took too long to draw");
        return false;
    }
    *image = std::move(drawn);
    return !image->isNull();
}

bool MetafileHandler::supportsOption(ImageOption option) const
{
    return option == Size || option == ScaledSize || option == ImageFormat;
}

QVariant MetafileHandler::option(ImageOption option) const
{
    switch (option) {
    case Size: {
        const picture::Picture* picture = decoded();
        return picture ? QVariant(picture->naturalSize()) : QVariant();
    }
    case ScaledSize: return scaledSize_;
    case ImageFormat: return QImage::Format_ARGB32_Premultiplied;
    default: return {};
    }
}

void MetafileHandler::setOption(ImageOption option, const QVariant& value)
{
    if (option == ScaledSize)
        scaledSize_ = value.toSize();
}

} // namespace kestrel::imageformat
