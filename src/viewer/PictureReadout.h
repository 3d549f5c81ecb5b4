#pragma once

#include <QPoint>
#include <QString>

#include <optional>

namespace kestrel::picture {
class Picture;
}

// Which of a file's pictures is shown, "entry 2 of 7" or "frame 3 of 8"; empty for a file of one.
QString EntryReadout(const kestrel::picture::Picture& picture, std::optional<std::size_t> frame);

// The pixel under the pointer: "x 120 y 45", and for a raster its colour, "#1E90FF  alpha 255".
QString PixelReadout(const kestrel::picture::Picture& picture, QPoint pixel);
