/*
 * Switches the viewer windows between minimized and normal, with the item's caption as the only
 * record of direction. The click passes back the caption it showed, so both functions must use the
 * same two constants. The MDI frame is among the loaded forms and is skipped.
 */
#include "viewer/WindowMenu.h"

#include "platform/design/Form.h"
#include "viewer/ViewerType.h"

#include <QAction>

using namespace kestrel;

namespace {

const QString kMinimizeAll = QStringLiteral("&Minimize All");
const QString kRestoreAll = QStringLiteral("&Restore All");

} // namespace

QString MinimizeAllCaptionForOpenMenu()
{
    const std::vector<Form*> windows = LoadedForms();
    for (Form* window : windows) {
        if (window->IsMdiFrame())
            continue;
        if (window->WindowState() == StateNormal || window->WindowState() == StateMaximized)
            return kMinimizeAll;
    }
    return kRestoreAll;
}

void MinimizeOrRestoreAll(const QString& caption)
{
    // Text other than the minimize caption, even an empty string, restores.
    const bool minimizing = caption == kMinimizeAll;
    const int newState = minimizing ? StateMinimized : StateNormal;
    const QString& newCaption = minimizing ? kRestoreAll : kMinimizeAll;
    const std::vector<Form*> windows = LoadedForms();
    for (Form* window : windows) {
        if (window->IsMdiFrame())
            continue;
        window->SetWindowState(newState);
        if (auto* viewer = qobject_cast<ViewerType*>(window))
            viewer->WindowMinAll->setText(newCaption);
    }
}
