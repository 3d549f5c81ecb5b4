// The animated cursor's walk and every frame it decodes through the icon decoder.
#include "picture/ani/AniDecoder.h"

#include <cstddef>
#include <cstdint>

namespace {

// Far below the viewer's limits, so that an input claiming huge frames or thousands of them
// costs milliseconds; the checks that enforce them are the same code.
constexpr kestrel::picture::DecodeLimits kFuzzLimits{.pixels = qint64(1) << 22, .animationFrames = 64,
                                                     .animationSteps = 1024};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)kestrel::picture::decodeAni(QByteArrayView(data, qsizetype(size)), kFuzzLimits);
    return 0;
}
