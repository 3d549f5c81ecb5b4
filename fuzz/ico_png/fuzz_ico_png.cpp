// A PNG stream as an icon entry or a bitmap holds it: as it is, then again with every chunk's
// checksum made right, so that mutations reach the header, the palette and the image data
// instead of stopping at the first checksum.
#include "picture/EmbeddedImage.h"

#include <QByteArray>
#include <QtEndian>

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>

namespace {

// Far below the viewer's limits, so that an input claiming a huge picture costs milliseconds;
// the checks that enforce them are the same code.
constexpr qint64 kFuzzPixels = qint64(1) << 22;
constexpr qint64 kFuzzBytes = qint64(1) << 26;

QByteArray withSoundChecksums(QByteArray png)
{
    for (qsizetype position = 8; png.size() - position >= 12;) {
        const qint64 length = qFromBigEndian<quint32>(png.constData() + position);
        if (length > png.size() - position - 12)
            break;
        const auto checksum = quint32(libdeflate_crc32(0, png.constData() + position + 4, std::size_t(length + 4)));
        qToBigEndian<quint32>(checksum, png.data() + position + 8 + length);
        position += 12 + length;
    }
    return png;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray png(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)kestrel::picture::decodeEmbeddedImage(png, "png", kFuzzPixels, kFuzzBytes);
    (void)kestrel::picture::decodeEmbeddedImage(withSoundChecksums(png), "png", kFuzzPixels, kFuzzBytes);
    return 0;
}
