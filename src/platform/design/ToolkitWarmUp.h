#pragma once

#include <QThreadPool>

namespace kestrel {

// Loads, on other threads, what Qt otherwise loads on the GUI thread the first time a window
// needs it: the image format plugins (for the first icon) and the font database with the
// application font's fallbacks (for the first caption). Make it once the application object
// exists; the GUI thread then finds them loaded, or waits only for what is left. It waits for
// its threads as it goes, so it must go before the application object does.
class ToolkitWarmUp {
public:
    ToolkitWarmUp();

private:
    QThreadPool threads_;
};

} // namespace kestrel
