/*
 * Converts between twips and pixels with the primary screen's logical dpi, taken separately across
 * and down, or with 96 dpi where there is no screen.
 */
#include "platform/design/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace kestrel {

namespace {

constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackDpi = 96.0;

QScreen* primaryScreen()
{
    // The cast gives null both without an application object and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen()
                                                                         : nullptr;
}

} // namespace

double twipsPerPixelX()
{
    QScreen* screen = primaryScreen();
    return kTwipsPerInch / (screen ? screen->logicalDotsPerInchX() : kFallbackDpi);
}

double twipsPerPixelY()
{
    QScreen* screen = primaryScreen();
    return kTwipsPerInch / (screen ? screen->logicalDotsPerInchY() : kFallbackDpi);
}

double screenDotsPerInch()
{
    QScreen* screen = primaryScreen();
    return screen ? screen->logicalDotsPerInch() * screen->devicePixelRatio() : kFallbackDpi;
}

// Rounds to the nearest pixel: at 96 dpi, 100 twips / 15 = 6.67 gives 7.
int twipsToPixelsX(double twips) { return int(std::lround(twips / twipsPerPixelX())); }
int twipsToPixelsY(double twips) { return int(std::lround(twips / twipsPerPixelY())); }
double pixelsToTwipsX(double pixels) { return pixels * twipsPerPixelX(); }
double pixelsToTwipsY(double pixels) { return pixels * twipsPerPixelY(); }

// Each measure is rounded by itself: at 96 dpi, left 22 and width 22 give 1 and 1, though 44 twips
// alone give 3.
QRect twipsToPixels(double left, double top, double width, double height)
{
    return QRect(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width), twipsToPixelsY(height));
}

} // namespace kestrel
