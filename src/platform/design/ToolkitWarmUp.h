#pragma once

#include <QThreadPool>

#include <future>

class QBackingStore;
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
// colour, on a thread of its own while the object lives. Each costs milliseconds at start; done
// while fonts load and captions are measured, they cost nothing the first picture waits for.
// Let it go before the window is shown: nothing may paint the window while it is filled.
class FirstShowPreparation {
public:
    explicit FirstShowPreparation(QWidget& window);
    ~FirstShowPreparation();
    FirstShowPreparation(const FirstShowPreparation&) = delete;
    FirstShowPreparation& operator=(const FirstShowPreparation&) = delete;

private:
    QBackingStore* store_ = nullptr;
    std::future<void> filled_;
};

} // namespace kestrel
