#pragma once

#include <QRect>

namespace kestrel {

// Windows and controls are placed in twips (1/1440 inch); the screen's logical dpi turns them
// into pixels (15 twips a pixel at 96 dpi).
double twipsPerPixelX();
double twipsPerPixelY();
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(double pixels);
double pixelsToTwipsY(double pixels);
QRect twipsToPixels(double left, double top, double width, double height);
// The screen's own pixels per inch (its logical dpi times its device pixel ratio), as a
// metafile's inches are shown at: pictures are drawn in device pixels.
double screenDotsPerInch();

} // namespace kestrel
