#include "viewer/EditWithPaint.h"

#include "platform/design/MessageBox.h"
#include "platform/system/Process.h"
#include "viewer/ViewerType.h"

using namespace kestrel;

namespace {

const QString kPaintProgram = QStringLiteral("PBRUSH.EXE");
// No Linux system has the Windows program: without a link of that name, the first of these.
const char* const kLinuxPaintPrograms[] = {"kolourpaint", "pinta", "mtpaint", "gimp"};

QString startFailureMessage(const Error& error)
{
    if (error.number == ErrFileNotFound)
        return QStringLiteral("Error %1 while opening file PBRUSH.EXE (Windows Paint program): %2")
            .arg(error.number)
            .arg(error.text);
    return QStringLiteral("Error %1%2").arg(error.number).arg(error.text);
}

// Not finding any of them is the Windows program's error 53.
Status startPaintProgram(const QString& picturePath)
{
    Status started = StartProgram(kPaintProgram, {picturePath});
    for (const char* program : kLinuxPaintPrograms) {
        if (started || started.error().number != ErrFileNotFound)
            break;
        started = StartProgram(QLatin1String(program), {picturePath});
    }
    return started;
}

} // namespace

// The picture's path goes to the program as one argument, never through a shell, so a path
// with spaces or shell characters reaches it whole and unchanged.
void EditWithPaint(const ViewerType& viewer)
{
    const QString picturePath = viewer.Image1->Tag;
    MdiFrameForm& frame = viewer.Frame();
    frame.SetPointer(MousePointer::Hourglass);
    const Status started = startPaintProgram(picturePath);
    frame.SetPointer(MousePointer::Default);
    if (!started)
        MsgBox(startFailureMessage(started.error()), MessageWarning);
}
