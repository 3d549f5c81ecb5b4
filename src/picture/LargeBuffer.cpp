/*
 * Allocates buffers that std::free can release, aligning large ones to huge pages.
 */
#include "picture/LargeBuffer.h"

#include <sys/mman.h>

namespace kestrel::picture {

namespace {

constexpr qint64 kHugePageSize = qint64(2) << 20;

} // namespace

void* allocateLargeBuffer(qint64 bytes)
{
    // Still a real allocation, so that null keeps meaning that memory ran out.
    if (bytes <= 0)
        return std::malloc(1);
#ifdef MADV_HUGEPAGE
    if (bytes >= kLargeBufferBytes) {
        // Rounded up because aligned_alloc expects a multiple of the alignment: 9 MiB becomes 10
        // MiB.
        const qint64 rounded = (bytes + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
        void* buffer = std::aligned_alloc(std::size_t(kHugePageSize), std::size_t(rounded));
        if (buffer)
            ::madvise(buffer, std::size_t(rounded), MADV_HUGEPAGE); // only advice: fine if refused
        return buffer;
    }
#endif
    return std::malloc(std::size_t(bytes));
}

} // namespace kestrel::picture
