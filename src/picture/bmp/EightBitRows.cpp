#include "picture/bmp/EightBitRows.h"

#include "picture/VectorClones.h"

#include <QtEndian>

#include <cstring>

#ifdef KESTREL_BYTE_PERMUTES
#include <immintrin.h>
#endif

namespace kestrel::picture {

namespace {

// Eight indexes per load and two pixels per store: the loads and stores, not the lookups,
// bound this loop.
void expandPortably(const uchar* source, std::uint32_t* target, qint64 width, const QRgb* palette)
{
    qint64 x = 0;
    for (; x + 8 <= width; x += 8) {
        const std::uint64_t indexes = qFromLittleEndian<quint64>(source + x);
        for (int k = 0; k < 4; ++k) {
            const std::uint64_t pair = palette[(indexes >> (16 * k)) & 0xFF]
                                       | std::uint64_t(palette[(indexes >> (16 * k + 8)) & 0xFF]) << 32;
            std::memcpy(target + x + 2 * k, &pair, sizeof pair);
        }
    }
    for (; x < width; ++x)
        target[x] = palette[source[x]];
}

#ifdef KESTREL_BYTE_PERMUTES

using Planes = std::array<std::array<uchar, 256>, 4>;

// The unpacks that interleave the four planes into pixels work within 128-bit lanes: from the
// bytes at 16 * lane + 4 * store + m they make dword m of that lane in the store-th register.
// Moving the index of pixel 16 * store + 4 * lane + m there first gives each register 16
// consecutive pixels.
constexpr std::array<uchar, 64> kLaneOrder = [] {
    std::array<uchar, 64> order{};
    for (int lane = 0; lane < 4; ++lane) {
        for (int store = 0; store < 4; ++store) {
            for (int m = 0; m < 4; ++m)
                order[std::size_t(16 * lane + 4 * store + m)] = uchar(16 * store + 4 * lane + m);
        }
    }
    return order;
}();

// One plane's bytes for 64 indexes: a permute over each half of the plane (two registers, 128
// bytes, seven index bits), the index's top bit picking between them.
KESTREL_BYTE_PERMUTES
inline __m512i lookUpPlane(const __m512i (&plane)[4], __m512i indexes, __mmask64 upperHalf)
{
    const __m512i lower = _mm512_permutex2var_epi8(plane[0], indexes, plane[1]);
    const __m512i upper = _mm512_permutex2var_epi8(plane[2], indexes, plane[3]);
    return _mm512_mask_blend_epi8(upperHalf, lower, upper);
}

// Interleaves the blue, green, red and alpha bytes of 64 pixels, looked up in lane order,
// into their 32-bit colours.
KESTREL_BYTE_PERMUTES
inline void storePixels(const __m512i (&channels)[4], std::uint32_t* target)
{
    const __m512i blueGreenLow = _mm512_unpacklo_epi8(channels[0], channels[1]);
    const __m512i blueGreenHigh = _mm512_unpackhi_epi8(channels[0], channels[1]);
    const __m512i redAlphaLow = _mm512_unpacklo_epi8(channels[2], channels[3]);
    const __m512i redAlphaHigh = _mm512_unpackhi_epi8(channels[2], channels[3]);
    _mm512_storeu_si512(target, _mm512_unpacklo_epi16(blueGreenLow, redAlphaLow));
    _mm512_storeu_si512(target + 16, _mm512_unpackhi_epi16(blueGreenLow, redAlphaLow));
    _mm512_storeu_si512(target + 32, _mm512_unpacklo_epi16(blueGreenHigh, redAlphaHigh));
    _mm512_storeu_si512(target + 48, _mm512_unpackhi_epi16(blueGreenHigh, redAlphaHigh));
}

// 64 pixels per pass, the palette's 1 KiB held in 16 registers; the rest of the row, fewer
// than 64 pixels, by the portable loop.
KESTREL_BYTE_PERMUTES
void expandWithBytePermutes(const uchar* source, std::uint32_t* target, qint64 width, const Planes& planes,
                            const QRgb* palette)
{
    __m512i registers[4][4];
    for (std::size_t channel = 0; channel < 4; ++channel) {
        for (std::size_t part = 0; part < 4; ++part)
            registers[channel][part] = _mm512_loadu_si512(planes[channel].data() + 64 * part);
    }
    const __m512i laneOrder = _mm512_loadu_si512(kLaneOrder.data());
    qint64 x = 0;
    for (; x + 64 <= width; x += 64) {
        // A two-source permute of one register: GCC's one-source form warns of an undefined input.
        const __m512i loaded = _mm512_loadu_si512(source + x);
        const __m512i indexes = _mm512_permutex2var_epi8(loaded, laneOrder, loaded);
        const __mmask64 upperHalf = _mm512_movepi8_mask(indexes);
        const __m512i channels[4] = {lookUpPlane(registers[0], indexes, upperHalf),
                                     lookUpPlane(registers[1], indexes, upperHalf),
                                     lookUpPlane(registers[2], indexes, upperHalf),
                                     lookUpPlane(registers[3], indexes, upperHalf)};
        storePixels(channels, target + x);
    }
    expandPortably(source + x, target + x, width - x, palette);
}

#endif

} // namespace

bool EightBitRows::bytePermutesAvailable()
{
#ifdef KESTREL_BYTE_PERMUTES
    // The run-time library checks that the system saves the 512-bit registers, too.
    static const bool available = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return available;
#else
    return false;
#endif
}

EightBitRows::EightBitRows(const std::array<QRgb, 256>& palette, Method method)
    : palette_(palette),
      method_(method == Method::BytePermutes && bytePermutesAvailable() ? Method::BytePermutes : Method::Portable)
{
    if (method_ != Method::BytePermutes)
        return;
    for (std::size_t index = 0; index < palette.size(); ++index) {
        for (std::size_t channel = 0; channel < 4; ++channel)
            planes_[channel][index] = uchar(palette[index] >> (8 * channel));
    }
}

void EightBitRows::expandRow(const uchar* source, std::uint32_t* target, qint64 width) const
{
#ifdef KESTREL_BYTE_PERMUTES
    if (method_ == Method::BytePermutes) {
        expandWithBytePermutes(source, target, width, planes_, palette_.data());
        return;
    }
#endif
    expandPortably(source, target, width, palette_.data());
}

} // namespace kestrel::picture
