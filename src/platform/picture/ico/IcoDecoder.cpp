/*
 * Answers each call with ErrInvalidPicture, without reading the bytes.
 */
#include "platform/picture/ico/IcoDecoder.h"

namespace kestrel::picture {

Result<Picture> decodeIcon(QByteArrayView, qint64)
{
    return Error::fromNumber(ErrInvalidPicture);
}

} // namespace kestrel::picture
