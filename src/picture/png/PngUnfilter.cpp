#include "picture/png/PngUnfilter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestrel::picture::png {

namespace {

enum Filter { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// The plain forms, a byte at a time, for every stride.

void subPlain(uchar* row, qsizetype length, int stride)
{
    for (qsizetype i = stride; i < length; ++i)
        row[i] = uchar(row[i] + row[i - stride]);
}

void upPlain(uchar* row, const uchar* prior, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i)
        row[i] = uchar(row[i] + prior[i]);
}

void averagePlain(uchar* row, const uchar* prior, qsizetype length, int stride)
{
    for (qsizetype i = 0; i < length; ++i) {
        const int left = i >= stride ? row[i - stride] : 0;
        row[i] = uchar(row[i] + ((left + prior[i]) >> 1));
    }
}

// The one of left, above and upper left that is nearest to left + above - upper left, in that
// order of preference when two are as near.
int paethPredictor(int left, int above, int upperLeft)
{
    const int fromLeft = std::abs(above - upperLeft);
    const int fromAbove = std::abs(left - upperLeft);
    const int fromUpperLeft = std::abs(left + above - 2 * upperLeft);
    if (fromLeft <= fromAbove && fromLeft <= fromUpperLeft)
        return left;
    return fromAbove <= fromUpperLeft ? above : upperLeft;
}

void paethPlain(uchar* row, const uchar* prior, qsizetype length, int stride)
{
    for (qsizetype i = 0; i < length; ++i) {
        const bool first = i < stride;
        row[i] = uchar(row[i] + paethPredictor(first ? 0 : row[i - stride], prior[i], first ? 0 : prior[i - stride]));
    }
}

#if defined(__SSE2__)

// A pixel of `Bytes` bytes in the low 16-bit lanes of a register. The copies through memcpy
// touch no byte past the pixel, so the last one of a row reads nothing beyond it.
template <int Bytes>
__m128i loadPixel(const uchar* source)
{
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, source, Bytes);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), _mm_setzero_si128());
}

template <int Bytes>
void storePixel(uchar* target, __m128i pixel)
{
    const auto bytes = std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel)));
    std::memcpy(target, &bytes, Bytes);
}

__m128i absolute(__m128i value) { return _mm_max_epi16(value, _mm_sub_epi16(_mm_setzero_si128(), value)); }

__m128i select(__m128i mask, __m128i whereSet, __m128i elsewhere)
{
    return _mm_or_si128(_mm_and_si128(mask, whereSet), _mm_andnot_si128(mask, elsewhere));
}

template <int Bytes>
void subVector(uchar* row, qsizetype length)
{
    __m128i left = _mm_setzero_si128();
    for (qsizetype i = 0; i < length; i += Bytes) {
        left = _mm_and_si128(_mm_add_epi16(loadPixel<Bytes>(row + i), left), _mm_set1_epi16(0xFF));
        storePixel<Bytes>(row + i, left);
    }
}

template <int Bytes>
void averageVector(uchar* row, const uchar* prior, qsizetype length)
{
    __m128i left = _mm_setzero_si128();
    for (qsizetype i = 0; i < length; i += Bytes) {
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(left, loadPixel<Bytes>(prior + i)), 1);
        left = _mm_and_si128(_mm_add_epi16(loadPixel<Bytes>(row + i), mean), _mm_set1_epi16(0xFF));
        storePixel<Bytes>(row + i, left);
    }
}

// The predictor without branches, on every byte of a pixel at once. With p = a + b - c, the
// distances |p - a|, |p - b| and |p - c| are |b - c|, |a - c| and |(a - c) + (b - c)|; the
// first needs no left pixel, so only a short chain waits for the pixel before.
template <int Bytes>
void paethVector(uchar* row, const uchar* prior, qsizetype length)
{
    __m128i left = _mm_setzero_si128();
    __m128i upperLeft = _mm_setzero_si128();
    for (qsizetype i = 0; i < length; i += Bytes) {
        const __m128i above = loadPixel<Bytes>(prior + i);
        const __m128i aboveStep = _mm_sub_epi16(above, upperLeft);
        const __m128i fromLeft = absolute(aboveStep);
        const __m128i leftStep = _mm_sub_epi16(left, upperLeft);
        const __m128i fromAbove = absolute(leftStep);
        const __m128i fromUpperLeft = absolute(_mm_add_epi16(leftStep, aboveStep));
        // Left unless above is nearer, then upper left where it is nearer still.
        __m128i predictor = select(_mm_cmpgt_epi16(fromLeft, fromAbove), above, left);
        const __m128i nearest = _mm_min_epi16(fromLeft, fromAbove);
        predictor = select(_mm_cmpgt_epi16(nearest, fromUpperLeft), upperLeft, predictor);
        left = _mm_and_si128(_mm_add_epi16(loadPixel<Bytes>(row + i), predictor), _mm_set1_epi16(0xFF));
        storePixel<Bytes>(row + i, left);
        upperLeft = above;
    }
}

template <int Bytes>
void unfilterPixels(int filter, uchar* row, const uchar* prior, qsizetype length)
{
    switch (filter) {
    case Sub: return subVector<Bytes>(row, length);
    case Average: return averageVector<Bytes>(row, prior, length);
    default: return paethVector<Bytes>(row, prior, length);
    }
}

// Whether a vector path took the row.
bool unfilterVector(int filter, uchar* row, const uchar* prior, qsizetype length, int stride)
{
    if (stride == 3 && length % 3 == 0) {
        unfilterPixels<3>(filter, row, prior, length);
        return true;
    }
    if (stride == 4 && length % 4 == 0) {
        unfilterPixels<4>(filter, row, prior, length);
        return true;
    }
    return false;
}

#else

bool unfilterVector(int, uchar*, const uchar*, qsizetype, int) { return false; }

#endif

} // namespace

bool unfilterRow(int filter, uchar* row, const uchar* prior, qsizetype length, int stride)
{
    switch (filter) {
    case None: return true;
    case Up: upPlain(row, prior, length); return true;
    case Sub:
    case Average:
    case Paeth: break;
    default: return false;
    }
    if (unfilterVector(filter, row, prior, length, stride))
        return true;
    if (filter == Sub)
        subPlain(row, length, stride);
    else if (filter == Average)
        averagePlain(row, prior, length, stride);
    else
        paethPlain(row, prior, length, stride);
    return true;
}

} // namespace kestrel::picture::png
