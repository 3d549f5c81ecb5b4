#pragma once

#include "platform/widgets/MdiFrame.h"

namespace testing {

// A frame with nothing but a workspace and an empty menu bar, for testing a window of one app
// folder without the program around it.
class BareFrame : public kestrel::MdiFrameForm {
    Q_OBJECT
protected:
    QWidget* CreateDesign() override;
    QList<QMenu*> OwnMenus() const override { return {}; }
};

} // namespace testing
