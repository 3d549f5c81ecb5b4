#pragma once

#include <QString>

#include <functional>

namespace kestrel {

// The directory that holds the program's own executable file, without a trailing separator
// (unless it is a root).
QString AppPath();
// The process's current directory.
QString CurDir();
// The primary screen's size in twips.
double ScreenWidthTwips();
double ScreenHeightTwips();

// Ends the process at once: no window's closing step runs and nothing is saved.
void EndProgram();
// Tests record the request instead of dying; an empty handler restores the real ending.
void setEndProgramHandler(std::function<void()> handler);

} // namespace kestrel
