/*
 * Gathers the paths handed over by later starts in one shared list and, once no modal widget is
 * up, brings the frame forward and opens them in a single call, trying again every 200 ms until
 * then.
 */
#include "frame/LaterStarts.h"

#include "frame/MDIForm1.h"
#include "registry/ViewerRegistry.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace {

constexpr int kModalPollMs = 200;

struct Waiting {
    QStringList files;
    bool scheduled = false;
};

Waiting& waiting()
{
    static Waiting state;
    return state;
}

void bringFrameToFront()
{
    QWidget* window = MDIForm1::instance().window();
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void openWaitingFiles()
{
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kModalPollMs, openWaitingFiles);
        return;
    }
    waiting().scheduled = false;
    // The list is emptied before the files open, so paths that arrive meanwhile begin a round of
    // their own.
    const QStringList files = std::exchange(waiting().files, {});
    bringFrameToFront();
    if (!files.isEmpty())
        ViewerRegistry::openPaths(files);
}

} // namespace

void openFilesOfLaterStart(const QStringList& paths)
{
    waiting().files += paths;
    // Only the first call begins a round; calls made while it waits just add their files.
    if (!std::exchange(waiting().scheduled, true))
        openWaitingFiles();
}
