#pragma once

#include <QImage>

namespace kestrel::picture {

// A new 32-bit image of the given size, or a null image when memory runs out. Large images
// are backed by huge pages where the system offers them (a large buffer): a 4000 x 3000
// picture then costs a few dozen page faults instead of twelve thousand, which is most of the
// time a fresh image takes before a single pixel is written.
QImage allocateImage(int width, int height, QImage::Format format);

} // namespace kestrel::picture
