/*
 * Answers both kinds of call with ErrInvalidPicture, reading neither the bytes nor the limit.
 */
#include "platform/picture/bmp/BmpDecoder.h"

namespace kestrel::picture {

Result<QImage> decodeBmp(QByteArrayView, qint64)
{
    return Error::fromNumber(ErrInvalidPicture);
}

Result<QImage> decodeDib(QByteArrayView, qint64)
{
    return Error::fromNumber(ErrInvalidPicture);
}

} // namespace kestrel::picture
