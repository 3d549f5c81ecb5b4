#include "viewer/EditWithPaint.h"

#include "platform/design/MessageBox.h"
#include "platform/system/Process.h"
#include "viewer/ViewerType.h"

using namespace kestrel;

namespace {

const QString kPaintProgram = QStringLiteral("PBRUSH.EXE");

QString startFailureMessage(const Error& error)
{
    if (error.number == ErrFileNotFound)
        return QStringLiteral("Error %1 while opening file PBRUSH.EXE (Windows Paint program): %2")
            .arg(error.number)
            .arg(error.text);
    return QStringLiteral("Error %1%2").arg(error.number).arg(error.text);
}

} // namespace

// The picture's path goes to the program as one argument, never through a shell, so a path
// with spaces or shell characters reaches it whole and unchanged.
void EditWithPaint(const ViewerType& viewer)
{
    const QString picturePath = viewer.Image1->Tag;
    MdiFrameForm& frame = viewer.Frame();
    frame.SetPointer(MousePointer::Hourglass);
    const Status started = StartProgram(kPaintProgram, {picturePath});
    frame.SetPointer(MousePointer::Default);
    if (!started)
        MsgBox(startFailureMessage(started.error()), MessageWarning);
}
