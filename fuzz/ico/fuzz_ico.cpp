// The shown entry, and every entry on its own, so that entries the choice passes over are
// exercised too.
#include "picture/ico/IcoDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// Far below the viewer's limit, so that an input claiming a huge picture costs milliseconds;
// the check that enforces it is the same code.
constexpr kestrel::picture::DecodeLimits kFuzzLimits{.pixels = qint64(1) << 22};
constexpr std::size_t kEntriesDecoded = 16; // a directory may list 65535; a few show the bugs

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    (void)kestrel::picture::decodeIcon(bytes, kFuzzLimits);
    const kestrel::Result<kestrel::picture::IconDirectory> directory = kestrel::picture::readIconDirectory(bytes);
    if (!directory)
        return 0;
    for (std::size_t i = 0; i < std::min(directory->entries.size(), kEntriesDecoded); ++i)
        (void)kestrel::picture::decodeIconEntry(bytes, directory.value(), i, kFuzzLimits);
    return 0;
}
