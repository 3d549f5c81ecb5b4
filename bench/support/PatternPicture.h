#pragma once

#include <QImage>

namespace bench {

// A paint-ready bitmap whose neighbouring pixels all differ, so that no drawing shortcut for
// flat areas flatters a figure.
QImage patternPicture(int width, int height);

} // namespace bench
