#include "frame/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

constexpr int kUsageError = 2;

void print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// Not cleaned of "..": past a symbolic link to a directory that would name another file.
QStringList absolutePaths(const QStringList& paths)
{
    const QDir current = QDir::current();
    QStringList absolute;
    absolute.reserve(paths.size());
    for (const QString& path : paths)
        absolute << (QDir::isRelativePath(path) ? current.filePath(path) : path);
    return absolute;
}

} // namespace

StartRequest parseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A picture viewer for Windows bitmaps, icons, cursors and metafiles."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("Pictures to open, each in a viewer window of its own."),
                                 QStringLiteral("[FILE...]"));
    // The parser's own handling of a bad option exits with 1; a usage error here is 2.
    if (!parser.parse(arguments)) {
        print(stderr, parser.errorText() + QStringLiteral("\n\n") + parser.helpText());
        return {{}, kUsageError};
    }
    // --help, --help-all and --version print and end the process with status 0.
    parser.process(arguments);
    return {absolutePaths(parser.positionalArguments()), std::nullopt};
}
