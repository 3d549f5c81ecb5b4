#pragma once

#include <QStringList>

#include <optional>

// What the command line asks of a start: the pictures to open, or to end at once with an exit
// status once a usage error has been printed. The help and the version are printed and end the
// process inside parseCommandLine.
struct StartRequest {
    QStringList files;
    std::optional<int> exitStatus;
};

// `arguments` as QCoreApplication gives them, the program first and Qt's own options already
// taken out. Relative file paths are made absolute from the current directory, so that each
// viewer is titled with its file's name.
StartRequest parseCommandLine(const QStringList& arguments);

// The arguments as the bytes of argv, each kept whole however it is encoded (see NativeName.h),
// so that a name that is not UTF-8 still names its file. Called once the application has taken
// its own options out of argv.
QStringList commandLineArguments(int argc, const char* const* argv);

// Whether an option before "--" asks for the help or the version, which need no window.
bool asksForHelpOrVersion(int argc, const char* const* argv);
