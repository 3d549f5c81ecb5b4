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
