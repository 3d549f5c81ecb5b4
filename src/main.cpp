#include "frame/CommandLine.h"
#include "frame/LaterStarts.h"
#include "frame/MDIForm1.h"
#include "platform/design/ToolkitWarmUp.h"
#include "platform/instance/FrameDoor.h"
#include "platform/system/SessionBus.h"
#include "registry/ViewerRegistry.h"
#include "viewer/PictureFile.h"

#include <QApplication>
#include <QTimer>

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kestrel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
}

} // namespace

int main(int argc, char** argv)
{
    // The help and the version are printed without a display, as from a terminal without one.
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameApplication();
        return parseCommandLine(QCoreApplication::arguments()).exitStatus.value_or(0);
    }
    // Before the first thread: nothing may fork to launch a session bus once threads allocate.
    kestrel::preventSessionBusLaunch();
    QApplication app(argc, argv);
    nameApplication();
    const StartRequest request = parseCommandLine(commandLineArguments(argc, argv));
    if (request.exitStatus)
        return *request.exitStatus;
    // Qt's fonts load on a thread from here on: nothing after forks (no session bus is launched),
    // so the thread may start before the door.
    const kestrel::ToolkitWarmUp warmUp;
    // One frame for every start of this user on this display: a later start hands its files over.
    kestrel::FrameDoor door;
    if (door.handOverOrOpen(request.files))
        return 0;
    // The first picture decodes while the frame is built and shown. Not before the door: a start
    // that hands its files over never touches them (a file on a stalled mount would hold it up),
    // and reading while Qt starts slows Qt more than the head start gains.
    if (!request.files.isEmpty())
        preloadPictureFile(request.files.front());
    QObject::connect(&door, &kestrel::FrameDoor::pathsArrived, &openFilesOfLaterStart);
    MDIForm1& frame = MDIForm1::instance();
    ViewerRegistry::AttachFrame(frame);
    frame.Show();
    // The files open once the frame is up and painted, as if chosen in the File Selector.
    if (!request.files.isEmpty())
        QTimer::singleShot(0, [files = request.files] { ViewerRegistry::openPaths(files); });
    return QApplication::exec();
}
