// Every input is tried as a whole bitmap file and, past its file header, as the packed DIB a
// metafile would carry, so both entry points see every mutation.
#include "picture/bmp/BmpDecoder.h"

#include <cstddef>
#include <cstdint>

namespace {

// Far below the viewer's limit, so that an input claiming a huge picture costs milliseconds;
// the check that enforces it is the same code.
constexpr kestrel::picture::DecodeLimits kFuzzLimits{.pixels = qint64(1) << 22};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    (void)kestrel::picture::decodeBmp(bytes, kFuzzLimits);
    constexpr qsizetype kFileHeaderSize = 14;
    if (bytes.size() > kFileHeaderSize)
        (void)kestrel::picture::decodeDib(bytes.sliced(kFileHeaderSize), kFuzzLimits);
    return 0;
}
