#pragma once

#include <QImage>

#include <cstdint>

namespace kestrel::picture {

// The output image seen in the order the rows are stored: bottom-up unless the header says
// top-down.
class PixelCanvas {
public:
    PixelCanvas(QImage& image, bool topDown)
        : bits_(image.bits()), bytesPerLine_(image.bytesPerLine()), width_(image.width()), height_(image.height()),
          topDown_(topDown)
    {
    }

    qint64 width() const { return width_; }
    qint64 height() const { return height_; }

    std::uint32_t* storedRow(qint64 row) const
    {
        const qint64 line = topDown_ ? row : height_ - 1 - row;
        return reinterpret_cast<std::uint32_t*>(bits_ + line * bytesPerLine_);
    }

private:
    // Taken once: QImage's accessors are out-of-line calls, too slow for once per run or row.
    uchar* bits_;
    qint64 bytesPerLine_;
    qint64 width_;
    qint64 height_;
    bool topDown_;
};

} // namespace kestrel::picture
