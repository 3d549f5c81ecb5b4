#pragma once

#include <QImage>

#include <cstdint>

namespace kestrel::picture {

// The output image seen in the order the rows are stored: bottom-up unless the header says
// top-down.
class PixelCanvas {
public:
    PixelCanvas(QImage& image, bool topDown) : image_(image), topDown_(topDown) {}

    qint64 width() const { return image_.width(); }
    qint64 height() const { return image_.height(); }

    std::uint32_t* storedRow(qint64 row)
    {
        const int line = int(topDown_ ? row : height() - 1 - row);
        return reinterpret_cast<std::uint32_t*>(image_.scanLine(line));
    }

private:
    QImage& image_;
    bool topDown_;
};

} // namespace kestrel::picture
