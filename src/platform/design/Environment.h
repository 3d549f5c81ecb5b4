#pragma once

#include <QString>

#include <functional>

namespace kestrel {

// The program's own directory, where its files are, without a trailing separator (unless it is a
// root): programFilesDirectory() of the directory that holds the executable.
QString AppPath();
// Where the files of a program run from `executableDirectory` are. Installed, PREFIX/bin holds
// only programs and the files are in PREFIX/share/kestrel; elsewhere (the build tree, where the
// samples are copied beside the program) they are beside the executable.
QString programFilesDirectory(const QString& executableDirectory);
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
