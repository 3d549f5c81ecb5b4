#include "platform/widgets/MdiFrame.h"

#include "platform/widgets/MdiArrange.h"
#include "platform/widgets/TitleBarIcons.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace kestrel {

namespace {

// Qt leaves the keyboard focus on the menu bar once its menus were opened and closed from the
// keyboard, outside every child. The active child takes the keyboard back as soon as the bar has
// left its keyboard mode (no title highlighted, no menu down).
class MenuBarFocusReturn : public QObject {
public:
    MenuBarFocusReturn(QMenuBar* bar, MdiFrameForm& frame) : QObject(bar), bar_(bar), frame_(frame)
    {
        bar->installEventFilter(this);
        connect(bar, &QMenuBar::triggered, this, &MenuBarFocusReturn::returnFocusLater);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusIn)
            returnFocusLater();
        return false;
    }

private:
    // After the bar has handled the event that may have ended its keyboard mode.
    void returnFocusLater() { QTimer::singleShot(0, this, &MenuBarFocusReturn::returnFocus); }

    void returnFocus()
    {
        MdiChildForm* child = frame_.ActiveChild();
        if (!child || !bar_->hasFocus() || bar_->activeAction() || QApplication::activePopupWidget())
            return;
        if (QMdiSubWindow* subWindow = child->SubWindow(); subWindow && subWindow->widget())
            subWindow->widget()->setFocus(Qt::OtherFocusReason);
    }

    QMenuBar* bar_;
    MdiFrameForm& frame_;
};

} // namespace

MdiFrameForm::MdiFrameForm() { KeepTitleBarIcons(); }

MdiChildForm* MdiFrameForm::childOf(QMdiSubWindow* subWindow) const
{
    MdiChildForm* child = childrenByWindow_.value(subWindow);
    return child && child->IsLoaded() && child->SubWindow() == subWindow ? child : nullptr;
}

MdiChildForm* MdiFrameForm::ActiveChild() const
{
    return activeChild_ && activeChild_->IsLoaded() ? activeChild_.data() : nullptr;
}

void MdiFrameForm::Arrange(ArrangeCode code)
{
    if (workspace_)
        ArrangeChildren(*workspace_, code);
}

QPoint MdiFrameForm::NextChildPlace(MdiChildForm& child, QSize size)
{
    lastPlaced_ = &child;
    stepBeforeLastPlace_ = cascadeStep_;
    const bool anyChildLoaded = std::any_of(LoadedForms().begin(), LoadedForms().end(),
                                            [](Form* form) { return qobject_cast<MdiChildForm*>(form); });
    if (!anyChildLoaded)
        cascadeStep_ = 0;
    const int step = workspace_->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QSize room = workspace_->viewport()->size();
    QPoint place(cascadeStep_ * step, cascadeStep_ * step);
    if (cascadeStep_ > 0 && (place.x() + size.width() > room.width() || place.y() + size.height() > room.height())) {
        cascadeStep_ = 0;
        place = QPoint(0, 0);
    }
    ++cascadeStep_;
    return place;
}

void MdiFrameForm::AttachWorkspace(QMainWindow* window, MdiWorkspace* workspace)
{
    mainWindow_ = window;
    workspace_ = workspace;
    activeChild_ = nullptr;
    cascadeStep_ = 0;
    lastPlaced_ = nullptr;
    new MenuBarFocusReturn(window->menuBar(), *this);
    connect(workspace, &MdiWorkspace::subWindowActivated, this, [this](QMdiSubWindow* subWindow) {
        if (MdiChildForm* child = childOf(subWindow))
            childActivated(child);
    });
}

void MdiFrameForm::showMenus(const QList<QMenu*>& menus)
{
    if (!mainWindow_)
        return;
    QMenuBar* bar = mainWindow_->menuBar();
    for (QAction* action : bar->actions())
        bar->removeAction(action);
    for (QMenu* menu : menus)
        bar->addMenu(menu);
}

// While the frame's paints are paced (a long list of files opening), the bar follows the active
// child once a frame, and as the pacing ends, rather than at every activation.
void MdiFrameForm::showActiveMenus()
{
    if (!PaintsPaced()) {
        menusBehind_ = true;
        bringMenusUpToDate();
    } else if (!menusBehind_) {
        menusBehind_ = true;
        QTimer::singleShot(kFrameMilliseconds, this, &MdiFrameForm::bringMenusUpToDate);
    }
    emit ActiveChildChanged();
}

void MdiFrameForm::bringMenusUpToDate()
{
    if (!menusBehind_)
        return;
    menusBehind_ = false;
    MdiChildForm* child = ActiveChild();
    showMenus(child ? child->ChildMenus() : OwnMenus());
}

void MdiFrameForm::PacingEnded() { bringMenusUpToDate(); }

void MdiFrameForm::childActivated(MdiChildForm* child)
{
    if (activeChild_ == child)
        return;
    activeChild_ = child;
    showActiveMenus();
}

void MdiFrameForm::childUnloaded(MdiChildForm* child)
{
    if (lastPlaced_ == child) {
        cascadeStep_ = stepBeforeLastPlace_;
        lastPlaced_ = nullptr;
    }
    if (activeChild_ != child)
        return;
    activeChild_ = nullptr;
    // The topmost child still loaded takes over, as the frame activates it.
    const QList<QMdiSubWindow*> stack = workspace_ ? workspace_->subWindowList(MdiWorkspace::StackingOrder)
                                                   : QList<QMdiSubWindow*>();
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        MdiChildForm* next = childOf(*it);
        if (next && next != child) {
            activeChild_ = next;
            workspace_->setActiveSubWindow(*it);
            break;
        }
    }
    showActiveMenus();
}

MdiChildForm::MdiChildForm(MdiFrameForm& frame) : frame_(frame)
{
    connect(this, &Form::unloaded, &frame_, [this] { frame_.childUnloaded(this); });
}

QMdiSubWindow* MdiChildForm::SubWindow() const { return qobject_cast<QMdiSubWindow*>(window()); }

QWidget* MdiChildForm::PlaceWindow(QWidget* design)
{
    QMdiSubWindow* subWindow = frame_.Workspace()->addSubWindow(design);
    subWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    // The frame holds the window keys whatever has the focus; the system menu only shows them.
    for (QAction* action : subWindow->systemMenu()->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    frame_.childrenByWindow_.insert(subWindow, this);
    connect(subWindow, &QObject::destroyed, &frame_, [frame = &frame_, subWindow] { frame->childrenByWindow_.remove(subWindow); });
    return subWindow;
}

void MdiChildForm::AfterShow() { Activate(); }

void MdiChildForm::SetWindowState(int state)
{
    if (!IsLoaded())
        return;
    MdiWorkspace* workspace = frame_.Workspace();
    const bool heldOffBefore = workspace->testOption(MdiWorkspace::DontMaximizeSubWindowOnActivation);
    workspace->setOption(MdiWorkspace::DontMaximizeSubWindowOnActivation, true);
    // Straight from maximized, the sub-window keeps its maximized state through its own resizing
    // as it becomes an icon; by way of normal it lands where Restore All expects it.
    if (state == StateMinimized && SubWindow()->isMaximized())
        Form::SetWindowState(StateNormal);
    Form::SetWindowState(state);
    workspace->setOption(MdiWorkspace::DontMaximizeSubWindowOnActivation, heldOffBefore);
}

void MdiChildForm::Activate()
{
    if (!IsLoaded())
        return;
    frame_.Workspace()->setActiveSubWindow(SubWindow());
    frame_.childActivated(this);
}

} // namespace kestrel
