#include "frame/CommandLine.h"
#include "frame/MDIForm1.h"
#include "registry/ViewerRegistry.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    const StartRequest request = parseCommandLine(QApplication::arguments());
    if (request.exitStatus)
        return *request.exitStatus;
    MDIForm1::instance().Show();
    // The files open once the frame is up and painted, as if chosen in the File Selector.
    if (!request.files.isEmpty())
        QTimer::singleShot(0, [files = request.files] { ViewerRegistry::openPaths(files); });
    return QApplication::exec();
}
