/*
 * Small images use QImage's own storage; from kLargeBufferBytes up, pixels sit in a large buffer
 * freed with the image's last copy.
 */
#include "picture/bmp/ImageAllocation.h"

#include "picture/LargeBuffer.h"

namespace kestrel::picture {

namespace {

void freeBuffer(void* buffer)
{
    std::free(buffer);
}

} // namespace

QImage allocateImage(int width, int height, QImage::Format format)
{
    // Widened before multiplying: four bytes times a width of 2^29 would overflow int.
    const qint64 bytesPerLine = qint64(width) * 4;
    if (bytesPerLine * height < kLargeBufferBytes)
        return QImage(width, height, format);
    void* buffer = allocateLargeBuffer(bytesPerLine * height);
    if (!buffer)
        return {};
    return QImage(static_cast<uchar*>(buffer), width, height, bytesPerLine, format, freeBuffer, buffer);
}

} // namespace kestrel::picture
