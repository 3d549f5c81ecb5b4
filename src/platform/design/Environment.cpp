/*
 * Supplies the program's directories and screen size, and ends the process, or calls a replacement
 * for that ending if one is set.
 */
#include "platform/design/Environment.h"

#include "platform/design/Twips.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

namespace kestrel {

namespace {

std::function<void()>& endReplacement()
{
    static std::function<void()> handler;
    return handler;
}

QSize screenPixels()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen available, a size of 800 x 600 stands in.
    return screen ? screen->geometry().size() : QSize(800, 600);
}

} // namespace

QString AppPath() { return programFilesDirectory(QCoreApplication::applicationDirPath()); }

QString programFilesDirectory(const QString& executableDirectory)
{
    QDir installed(executableDirectory);
    // Each step moves `installed` on: "/usr/bin" to "/usr" to "/usr/share/kestrel". If one fails,
    // the untouched argument is returned.
    if (installed.dirName() == QLatin1String("bin") && installed.cdUp() &&
        installed.cd(QStringLiteral("share/kestrel")))
        return QDir::toNativeSeparators(installed.path());
    return QDir::toNativeSeparators(executableDirectory);
}

QString CurDir() { return QDir::toNativeSeparators(QDir::currentPath()); }

double ScreenWidthTwips() { return pixelsToTwipsX(screenPixels().width()); }

double ScreenHeightTwips() { return pixelsToTwipsY(screenPixels().height()); }

void EndProgram()
{
    if (endReplacement()) {
        // A handler that returns lets the caller carry on running.
        endReplacement()();
        return;
    }
    // _Exit runs no exit handlers or static destructors and need not flush streams, so buffered
    // output is written first.
    std::fflush(nullptr);
    std::_Exit(0);
}

void setEndProgramHandler(std::function<void()> handler) { endReplacement() = std::move(handler); }

} // namespace kestrel
