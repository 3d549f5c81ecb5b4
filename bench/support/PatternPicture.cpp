/*
 * Makes an RGB32 test image from pixel coordinates alone: red repeats every 256 columns, green
 * every 256 rows.
 */
#include "support/PatternPicture.h"

namespace bench {

QImage patternPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
    }
    return image;
}

} // namespace bench
