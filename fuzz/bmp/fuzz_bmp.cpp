// Every input is tried as a whole bitmap file and, past its file header, as the packed DIB a
// metafile would carry, so both entry points see every mutation. The file is decoded again on
// three cores, in bands of rows, which must give the same picture or the same refusal as one pass.
#include "picture/bmp/BmpDecoder.h"

#include <cstddef>
#include <cstdint>

namespace {

// Far below the viewer's limit, so that an input claiming a huge picture costs milliseconds;
// the check that enforces it is the same code.
constexpr kestrel::picture::DecodeLimits kFuzzLimits{.pixels = qint64(1) << 22};

bool sameOutcome(const kestrel::Result<QImage>& one, const kestrel::Result<QImage>& other)
{
    if (bool(one) != bool(other))
        return false;
    return one ? one.value() == other.value() : one.error().text == other.error().text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    kestrel::picture::DecodeLimits inOne = kFuzzLimits;
    inOne.decodeBands = 1;
    kestrel::picture::DecodeLimits inBands = kFuzzLimits;
    inBands.decodeBands = 3;
    const kestrel::Result<QImage> single = kestrel::picture::decodeBmp(bytes, inOne);
    if (!sameOutcome(single, kestrel::picture::decodeBmp(bytes, inBands)))
        __builtin_trap();
    constexpr qsizetype kFileHeaderSize = 14;
    if (bytes.size() > kFileHeaderSize)
        (void)kestrel::picture::decodeDib(bytes.sliced(kFileHeaderSize), kFuzzLimits);
    return 0;
}
