#pragma once

#include <QMargins>

namespace kestrel {

// The title bar and borders the window manager says it will put round a top-level window once
// it is shown, asked before one is (for a window of our own that never shows): a window placed
// and sized with them before it shows need not be moved again once it is framed, which would
// have it painted a second time. None where there is no window manager that tells (or no X
// display).
QMargins estimatedFrameMargins();

} // namespace kestrel
