#pragma once

#include <QThreadPool>

class QWidget;

namespace kestrel {

// Loads, on another thread, what Qt otherwise loads on the GUI thread the first time a window
// needs it: the font database with the application font's fallbacks (for the first caption).
// Make it once the application object exists; the GUI thread then finds them loaded, or waits
// only for what is left. (The image format plugins are left to the GUI thread: the loader is
// locked while they load, and a loading thread that waits for a core holds the first icon up
// longer than loading them there takes.) It waits for its thread as it goes, so it must go
// before the application object does.
class ToolkitWarmUp {
public:
    ToolkitWarmUp();

private:
    QThreadPool threads_;
};

// Does, before a top-level window first shows, what its first paint would otherwise wait for and
// what needs no fonts: the native window, the hourglass pointer read from the cursor theme, and
// the window's surface, whose fresh pages are touched once by filling it with the window's
// colour. Each costs milliseconds at start; done while the warm-up thread loads the fonts, they
// cost nothing the first picture waits for.
void prepareFirstShow(QWidget& window);

} // namespace kestrel
