/*
 * Shrinks a bitmap by one of two routes. Averaging and picking single pixels are left to Qt's
 * scaling, while the two bitwise modes divide each axis into spans and fold the block where a
 * column span and a row span cross into one output pixel.
 */
#include "picture/gdi/GdiStretch.h"

#include "picture/gdi/GdiRecords.h"

#include <algorithm>
#include <vector>

namespace kestrel::picture::gdi {

namespace {

// The source pixels [first, last) that fall on each of `count` device pixels.
struct Span {
    int first;
    int last;
};

std::vector<Span> spans(int sourceLength, int count)
{
    std::vector<Span> result(count);
    for (int i = 0; i < count; ++i) {
        // Widened to 64 bits so the product cannot overflow. Five source pixels on two give [0, 2)
        // and [2, 5): no gap and no overlap.
        const int first = int(qint64(i) * sourceLength / count);
        const int last = int(qint64(i + 1) * sourceLength / count);
        // Keeps at least one source pixel in each span.
        result[i] = Span{first, std::max(last, first + 1)};
    }
    return result;
}

QImage mergedBitwise(const QImage& bitmap, QSize size, bool keepDark)
{
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage merged(size, QImage::Format_ARGB32_Premultiplied);
    const std::vector<Span> columns = spans(source.width(), size.width());
    const std::vector<Span> rows = spans(source.height(), size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(merged.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The neutral start for each operation: all ones for AND, zero for OR. Opaque red and
            // blue merge to black with AND, to magenta with OR.
            QRgb value = keepDark ? 0xFFFFFFFF : 0;
            for (int sy = rows[y].first; sy < rows[y].last; ++sy) {
                const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
                for (int sx = columns[x].first; sx < columns[x].last; ++sx)
                    value = keepDark ? value & in[sx] : value | in[sx];
            }
            out[x] = value;
        }
    }
    return merged;
}

} // namespace

QImage shrunkForStretchMode(const QImage& bitmap, QSize size, int stretchMode)
{
    switch (stretchMode) {
    case Halftone: return bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    case ColorOnColor: return bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    case WhiteOnBlack: return mergedBitwise(bitmap, size, false);
    // Any other mode number is treated as BlackOnWhite.
    default: return mergedBitwise(bitmap, size, true);
    }
}

} // namespace kestrel::picture::gdi
