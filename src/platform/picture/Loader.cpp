/*
 * Turns a file or its bytes into a Picture. The content decides, not the file name: data starting
 * with "BM" goes to the bitmap decoder, the rest to the icon decoder, whose error stands for
 * unknown formats too.
 */
#include "platform/picture/Picture.h"
#include "platform/picture/bmp/BmpDecoder.h"
#include "platform/picture/ico/IcoDecoder.h"

#include <QFile>

namespace kestrel::picture {

Result<Picture> decodePicture(QByteArrayView bytes, const QString&)
{
    if (bytes.startsWith("BM")) {
        Result<QImage> image = decodeBmp(bytes);
        if (!image)
            return image.error();
        return Picture::fromImage(std::move(image).value());
    }
    return decodeIcon(bytes);
}

Result<Picture> loadPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error::fromNumber(ErrFileNotFound);
    return decodePicture(file.readAll(), path);
}

} // namespace kestrel::picture
