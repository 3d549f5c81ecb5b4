#include "frame/CommandLine.h"

#include "base/NativeName.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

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

QStringList commandLineArguments(int argc, const char* const* argv)
{
    QStringList arguments;
    arguments.reserve(argc);
    for (int index = 0; index < argc; ++index)
        arguments << kestrel::nameFromNative(argv[index]);
    return arguments;
}

bool asksForHelpOrVersion(int argc, const char* const* argv)
{
    static const char* const kAnswers[] = {"--help", "-h", "-?", "--help-all", "--version", "-v"};
    for (int index = 1; index < argc && std::strcmp(argv[index], "--") != 0; ++index) {
        for (const char* answer : kAnswers) {
            if (std::strcmp(argv[index], answer) == 0)
                return true;
        }
    }
    return false;
}
