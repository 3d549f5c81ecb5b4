#pragma once

#include "platform/design/Form.h"
#include "platform/widgets/MdiArrange.h"
#include "platform/widgets/MdiWorkspace.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class QMdiSubWindow;
class QMenu;

namespace kestrel {

class MdiChildForm;

// A multiple-document frame: its client area holds the child windows. It keeps track of its
// active child itself (the workspace's current child may be one that is no longer loaded) and
// shows that child's menus in its menu bar in place of its own.
class MdiFrameForm : public Form {
    Q_OBJECT
public:
    // The style keeps the children's title-bar icons from here on (TitleBarIcons.h).
    MdiFrameForm();

    bool IsMdiFrame() const override { return true; }

    MdiWorkspace* Workspace() const { return workspace_; }
    // The last activated child that is still loaded, or null.
    MdiChildForm* ActiveChild() const;
    void Arrange(ArrangeCode code);
    // Where a new child of this size first goes: each one a title bar further down and to the
    // right of the one before, starting again at the top-left corner when it would not fit. A
    // child that is unloaded before the next one is placed (a picture that failed to load)
    // gives its place back.
    QPoint NextChildPlace(MdiChildForm& child, QSize size);

signals:
    void ActiveChildChanged();

protected:
    // Called from CreateDesign with the frame's main window and its client area.
    void AttachWorkspace(QMainWindow* window, MdiWorkspace* workspace);
    // The frame's own menu bar, shown while no child is active.
    virtual QList<QMenu*> OwnMenus() const = 0;
    void showMenus(const QList<QMenu*>& menus);
    void PacingEnded() override;

private:
    friend class MdiChildForm;
    // The loaded child whose window this is, or null.
    MdiChildForm* childOf(QMdiSubWindow* subWindow) const;
    void childActivated(MdiChildForm* child);
    void childUnloaded(MdiChildForm* child);
    void showActiveMenus();
    void bringMenusUpToDate();

    QPointer<QMainWindow> mainWindow_;
    QPointer<MdiWorkspace> workspace_;
    QPointer<MdiChildForm> activeChild_;
    // Found at once on every activation, however many children are open.
    QHash<const QObject*, MdiChildForm*> childrenByWindow_;
    bool menusBehind_ = false;
    int cascadeStep_ = 0;
    QPointer<MdiChildForm> lastPlaced_;
    int stepBeforeLastPlace_ = 0;
};

// A child window of an MDI frame. Its window is a sub-window in the frame's client area.
class MdiChildForm : public Form {
    Q_OBJECT
public:
    explicit MdiChildForm(MdiFrameForm& frame);

    MdiFrameForm& Frame() const { return frame_; }
    QMdiSubWindow* SubWindow() const;
    // Changes this child's state only: the frame's habit of maximizing the next child it
    // activates while a maximized one loses its place is held off meanwhile.
    void SetWindowState(int state) override;
    // Makes this child the frame's active child.
    void Activate();
    // The child's menus, shown in the frame's menu bar while it is the active child.
    virtual QList<QMenu*> ChildMenus() const = 0;

protected:
    QWidget* PlaceWindow(QWidget* design) override;
    void AfterShow() override;

private:
    MdiFrameForm& frame_;
};

} // namespace kestrel
