/*
 * Allocates 32-bit images, placing those of 8 MiB or more in an aligned buffer suited to huge
 * pages.
 */
#include "picture/bmp/ImageAllocation.h"

#include <cstdlib>
#include <sys/mman.h>

namespace kestrel::picture {

namespace {

constexpr qint64 kHugePageSize = qint64(2) << 20;
constexpr qint64 kHugePagesFrom = 4 * kHugePageSize; // below this the faults cost little

void freeBuffer(void* buffer)
{
    std::free(buffer);
}

} // namespace

QImage allocateImage(int width, int height, QImage::Format format)
{
    const qint64 bytesPerLine = qint64(width) * 4;
    const qint64 size = bytesPerLine * height;
#ifdef MADV_HUGEPAGE
    if (size >= kHugePagesFrom) {
        // aligned_alloc wants a multiple of the alignment: 4000 x 3000 pixels take 48,000,000
        // bytes, rounded up to 23 pages.
        const qint64 rounded = (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
        void* buffer = std::aligned_alloc(std::size_t(kHugePageSize), std::size_t(rounded));
        if (!buffer)
            return {};
        ::madvise(buffer, std::size_t(rounded), MADV_HUGEPAGE); // only advice: fine if refused
        // QImage only borrows this buffer; freeBuffer releases it when the last copy sharing it
        // goes.
        return QImage(static_cast<uchar*>(buffer), width, height, bytesPerLine, format, freeBuffer, buffer);
    }
#endif
    return QImage(width, height, format);
}

} // namespace kestrel::picture
