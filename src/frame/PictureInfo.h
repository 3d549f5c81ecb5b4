#pragma once

#include <QString>

namespace kestrel {
class ImageControl;
}

// The toolbar's line about a picture: natural size, kind and depth, zoom in percent, e.g.
// "4000 x 3000   24-bit bitmap   25%".
QString PictureInfoText(const kestrel::ImageControl& image);
