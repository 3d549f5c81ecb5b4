#pragma once

namespace kestrel {

// Loads, on another thread, what Qt otherwise loads on the GUI thread the first time a window
// needs it: the image format plugins (for the first icon) and the font database with the
// application font's fallbacks (for the first caption). Call it once the application object
// exists; the GUI thread then finds them loaded, or waits only for what is left.
void warmUpToolkit();

} // namespace kestrel
