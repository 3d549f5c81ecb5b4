/*
 * Builds a main window with an MDI workspace as its central widget, then hands both to
 * AttachWorkspace before returning the window as the design.
 */
#include "support/BareFrame.h"

#include "platform/design/Twips.h"

#include <QMainWindow>

namespace testing {

QWidget* BareFrame::CreateDesign()
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("BareFrame"));
    window->setGeometry(kestrel::twipsToPixels(0, 0, 9000, 6750));
    auto* workspace = new kestrel::MdiWorkspace(window);
    window->setCentralWidget(workspace);
    AttachWorkspace(window, workspace);
    return window;
}

} // namespace testing
