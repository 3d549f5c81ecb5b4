/*
 * Hosts sub-windows in a scroll area's viewport and manages their activation, stacking, maximizing
 * and scroll range. Activation goes through the child: setActiveSubWindow sends it an event, the
 * child changes state, and its signal returns through childStateChanged to childActivated, which
 * moves current_ on and may hide a child lying exactly underneath. The event filter turns a
 * child's showing, hiding, moving and resizing into updates of cover links, icons and a queued
 * scroll bar pass. hidingCovered_ and scrolling_ mark the workspace's own changes, which the
 * filter must not react to.
 */
#include "platform/widgets/MdiWorkspace.h"

#include "platform/widgets/Keys.h"
#include "platform/widgets/MdiArrange.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

namespace kestrel {

namespace {

void sendActivation(QMdiSubWindow* window, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(window, &event);
}

// The range of one scroll bar: from the content's start (or the origin) to where its end meets
// the viewport's far side.
void setScrollRange(QScrollBar* bar, int offset, int start, int end, int viewportLength)
{
    // start and end are viewport coordinates, so adding the current offset gives content
    // coordinates; end is inclusive, hence the + 1. Scrolled by 50, content from -50 to 749 in a
    // 400 wide viewport gives the range 0 to 400.
    bar->setRange(qMin(0, offset + start), qMax(0, offset + end - viewportLength + 1));
    bar->setPageStep(viewportLength);
    bar->setSingleStep(qMax(1, viewportLength / 20));
}

// Packs the rectangle into one hash key, 16 bits a part: (1, 2, 300x200) becomes
// 0x00010002012C00C8. Higher bits are cut off, so different rectangles can share a key and a match
// must be confirmed on the geometry itself.
quint64 placeKey(const QRect& rect)
{
    const auto part = [](int value, int shift) { return quint64(quint16(value)) << shift; };
    return part(rect.x(), 48) | part(rect.y(), 32) | part(rect.width(), 16) | part(rect.height(), 0);
}

bool isPlainOpen(const QMdiSubWindow* window)
{
    return window->isVisible() && !window->isMinimized() && !window->isMaximized();
}

} // namespace

MdiWorkspace::MdiWorkspace(QWidget* parent) : QAbstractScrollArea(parent), background_(Qt::gray)
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    // Qt hands the frame's activation and deactivation on to every child, which would walk them
    // all; the children keep their own state instead.
    viewport()->installEventFilter(this);
    // Ctrl+Tab and Ctrl+Shift+Tab step through the children in the order they were opened.
    new QShortcut(shortcutOf(KeyCommand::NextChild), this, [this] { activateNeighbour(1); });
    new QShortcut(shortcutOf(KeyCommand::PreviousChild), this, [this] { activateNeighbour(-1); });
}

// The children outlive this part of the workspace: they go with the viewport, after it.
MdiWorkspace::~MdiWorkspace()
{
    for (const QPointer<QMdiSubWindow>& window : std::as_const(windows_)) {
        if (window) {
            // The filter and the connections use members that are already destroyed when the
            // viewport deletes its children, so both must be cut here.
            window->removeEventFilter(this);
            window->disconnect(this);
        }
    }
    viewport()->removeEventFilter(this);
}

QMdiSubWindow* MdiWorkspace::addSubWindow(QWidget* widget)
{
    // The viewport owns the window; windows_ holds only guarded pointers, which turn null when it
    // is deleted.
    auto* window = new QMdiSubWindow(viewport());
    window->setWidget(widget);
    window->installEventFilter(this);
    windows_.append(window);
    connect(window, &QMdiSubWindow::windowStateChanged, this,
            [this, window](Qt::WindowStates before, Qt::WindowStates now) { childStateChanged(window, before, now); });
    connect(window, &QObject::destroyed, this, [this](QObject* gone) {
        // The hashes are keyed by QObject pointer, so entries can be dropped here without casting
        // an object that is no longer a sub-window.
        maximized_.remove(gone);
        if (const auto place = placeOf_.constFind(gone); place != placeOf_.cend()) {
            // isNull(), not a test of the pointer: that would read the half-destroyed window as a
            // QMdiSubWindow.
            if (topAt_.value(*place).isNull())
                topAt_.remove(*place);
            placeOf_.erase(place);
        }
        // The deleted child may have hidden another, which comes back now, and may itself have
        // been hidden, in which case its cover's link goes too.
        uncover(gone);
        if (QObject* cover = coverOf_.take(gone))
            coveredBy_.remove(cover);
        // Dropped in one pass once half the list is gone, so that closing many costs linear time.
        if (++deletedSinceCompacted_ > windows_.size() / 2) {
            // With ten entries, the sixth deletion gets here and removes all the null ones
            // together.
            windows_.removeIf([](const QPointer<QMdiSubWindow>& window) { return window.isNull(); });
            deletedSinceCompacted_ = 0;
        }
    });
    return window;
}

QList<QMdiSubWindow*> MdiWorkspace::subWindowList(WindowOrder order) const
{
    QList<QMdiSubWindow*> list;
    if (order == StackingOrder) {
        // raise() and lower() move a widget within its parent's child list, so that list already
        // is the stacking order.
        for (QObject* child : viewport()->children()) {
            if (auto* window = qobject_cast<QMdiSubWindow*>(child))
                list.append(window);
        }
        return list;
    }
    for (const QPointer<QMdiSubWindow>& window : windows_) {
        if (window)
            list.append(window);
    }
    return list;
}

QMdiSubWindow* MdiWorkspace::currentSubWindow() const
{
    return current_ && current_->isVisible() ? current_.data() : nullptr;
}

void MdiWorkspace::setActiveSubWindow(QMdiSubWindow* window)
{
    if (!window || window->parent() != viewport())
        return;
    // A covered child is hidden and has to be visible again before it can take over.
    if (QObject* cover = coverOf_.value(window))
        uncover(cover);
    // A child already marked active would not change state on another event, so no signal would
    // lead to childActivated; it is called directly.
    if (window->windowState() & Qt::WindowActive)
        childActivated(window);
    else
        sendActivation(window, QEvent::WindowActivate);
}

void MdiWorkspace::activateNeighbour(int step)
{
    QList<QMdiSubWindow*> children = subWindowList(CreationOrder);
    // A child hidden only because it is covered still counts as open; one hidden for another
    // reason is skipped.
    children.removeIf([this](QMdiSubWindow* window) { return !window->isVisible() && !coverOf_.contains(window); });
    if (children.size() < 2)
        return;
    const qsizetype count = children.size();
    // Without a current child the search gives -1, taken as the first one. Adding count keeps the
    // index from going negative: step -1 from 0 among three gives 2.
    const qsizetype at = std::max<qsizetype>(0, children.indexOf(current_.data()));
    setActiveSubWindow(children[(at + step + count) % count]);
}

void MdiWorkspace::revealCovered()
{
    // Works on a copy of the keys, since uncover takes entries out of coveredBy_.
    const QList<QObject*> covers = coveredBy_.keys();
    for (QObject* cover : covers)
        uncover(cover);
}

void MdiWorkspace::coverExactlyCovered(QMdiSubWindow* top)
{
    if (!isPlainOpen(top))
        return;
    const quint64 place = placeKey(top->geometry());
    // Each child stays the top of one place at most, so the places kept never outnumber them.
    if (const auto before = placeOf_.constFind(top); before != placeOf_.cend() && *before != place
        && topAt_.value(*before) == top)
        topAt_.remove(*before);
    placeOf_.insert(top, place);
    // A reference into the hash: topAt_ must not gain or lose entries until the assignment at the
    // end.
    QPointer<QMdiSubWindow>& below = topAt_[place];
    // The geometry is compared again because keys can collide and because a child that moved away
    // stays listed at its old place until it is next activated.
    if (below && below != top && !coveredBy_.contains(top) && !coverOf_.contains(top) && isPlainOpen(below)
        && below->geometry() == top->geometry()) {
        coveredBy_.insert(top, below);
        coverOf_.insert(below, top);
        // Without the flag the filter would treat this as an ordinary hide. With B over A and C
        // now over B, hiding B would bring A back.
        hidingCovered_ = true;
        below->hide();
        hidingCovered_ = false;
    }
    below = top;
}

// Does nothing for a child that covers none, so callers need not check. Both links are removed
// before show(), whose Show event then finds nothing left to undo.
void MdiWorkspace::uncover(QObject* cover)
{
    const QPointer<QMdiSubWindow> covered = coveredBy_.take(cover);
    if (!covered)
        return;
    coverOf_.remove(covered);
    // A sub-window activates itself as it is shown, which only an enabled one can: this one
    // only comes back into view, at its place in the stack.
    const bool disabledBefore = covered->testAttribute(Qt::WA_ForceDisabled);
    covered->setEnabled(false);
    covered->show();
    // Restores the child's own setting; isEnabled() would also have been false under a disabled
    // parent.
    covered->setEnabled(!disabledBefore);
}

void MdiWorkspace::setOption(WorkspaceOption option, bool on)
{
    options_ = on ? options_ | option : options_ & ~option;
}

void MdiWorkspace::setBackground(const QBrush& background)
{
    background_ = background;
    viewport()->update();
}

void MdiWorkspace::childStateChanged(QMdiSubWindow* child, Qt::WindowStates before, Qt::WindowStates now)
{
    // Brought up to date before childActivated, which reads maximized_.
    if (now & Qt::WindowMaximized)
        maximized_.insert(child);
    else
        maximized_.remove(child);
    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
        childActivated(child);
    // The exclusive or keeps only the bits that changed, so a mere change of activation causes no
    // new layout.
    if ((before ^ now) & (Qt::WindowMinimized | Qt::WindowMaximized)) {
        uncover(child);
        lineUpIcons();
        updateScrollBarsLater();
    }
}

// Only the child that loses the activation is told, not every other one.
void MdiWorkspace::childActivated(QMdiSubWindow* child)
{
    child->raise();
    QMdiSubWindow* previous = current_;
    if (previous == child)
        return;
    // Set before any other child is told, so that calls coming back from the changes below already
    // see the new current child.
    current_ = child;
    // Collected first, because showNormal() changes maximized_ through childStateChanged while the
    // loop would still be running over it.
    QList<QMdiSubWindow*> maximizedOthers;
    if (!testOption(DontMaximizeSubWindowOnActivation)) {
        for (QObject* window : std::as_const(maximized_)) {
            auto* other = static_cast<QMdiSubWindow*>(window);
            if (other != child && other->isVisible())
                maximizedOthers.append(other);
        }
    }
    if (previous) {
        sendActivation(previous, QEvent::WindowDeactivate);
        if (previous->isMinimized())
            previous->lower();
    }
    for (QMdiSubWindow* other : maximizedOthers)
        other->showNormal();
    // With A maximized, activating B restores A and maximizes B.
    if (!maximizedOthers.isEmpty() && !child->isMaximized())
        child->showMaximized();
    coverExactlyCovered(child);
    emit subWindowActivated(child);
}

void MdiWorkspace::childHidden(QMdiSubWindow* child)
{
    maximized_.remove(child);
    if (current_ == child) {
        current_ = nullptr;
        // Shown again later, it must be activated afresh.
        if (child->windowState() & Qt::WindowActive)
            sendActivation(child, QEvent::WindowDeactivate);
    }
    if (child->isMinimized())
        lineUpIcons();
}

void MdiWorkspace::lineUpIcons() { ArrangeIconsOfChildren(*this); }

bool MdiWorkspace::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops these two events before the viewport can pass them on.
    if (watched == viewport())
        return event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
    auto* child = qobject_cast<QMdiSubWindow*>(watched);
    if (!child)
        return false;
    switch (event->type()) {
    case QEvent::Hide:
        if (hidingCovered_)
            break;
        uncover(child);
        childHidden(child);
        updateScrollBarsLater();
        break;
    case QEvent::Show:
        // Shown by someone else (a change of state): no longer counted as covered.
        if (QObject* cover = coverOf_.take(child))
            coveredBy_.remove(cover);
        if (child->isMinimized())
            lineUpIcons();
        updateScrollBarsLater();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Scrolling shifts all children alike, so their moves change neither covers nor ranges.
        if (!scrolling_) {
            uncover(child);
            updateScrollBarsLater();
        }
        break;
    default: break;
    }
    // The filter only observes; the child still handles the event itself.
    return false;
}

bool MdiWorkspace::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(viewport());
        painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), background_);
        return true;
    }
    case QEvent::Resize:
        for (QObject* window : std::as_const(maximized_))
            static_cast<QMdiSubWindow*>(window)->resize(viewport()->size());
        lineUpIcons();
        updateScrollBarsLater();
        break;
    default: break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void MdiWorkspace::scrollContentsBy(int dx, int dy)
{
    // Moves made while scrolling_ is set do not uncover anything in the filter, so it is done
    // beforehand.
    revealCovered();
    scrolling_ = true;
    viewport()->scroll(dx, dy);
    scrolling_ = false;
}

// Once per pass of the event loop, however many children moved meanwhile.
void MdiWorkspace::updateScrollBarsLater()
{
    if (scrollBarsPending_)
        return;
    scrollBarsPending_ = true;
    QTimer::singleShot(0, this, &MdiWorkspace::updateScrollBars);
}

void MdiWorkspace::updateScrollBars()
{
    // Cleared first: a bar that appears or goes below resizes the viewport, and that request must
    // queue another pass.
    scrollBarsPending_ = false;
    QMdiSubWindow* current = currentSubWindow();
    // A maximized current child counts alone. Otherwise childrenRect() leaves out hidden children,
    // which loses nothing for covered ones, as their covers have the same geometry.
    const QRect content = current && current->isMaximized() ? current->geometry() : viewport()->childrenRect();
    const QSize most = maximumViewportSize();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    const auto outside = [&content](int width, int height) {
        return std::pair(content.left() < 0 || content.right() >= width, content.top() < 0 || content.bottom() >= height);
    };
    auto [across, down] = outside(most.width(), most.height());
    // One bar takes room that may make the other necessary. With 800x600 available, bars 16 thick
    // and content of 790x700, only the vertical bar is needed at first; the 784 left across then
    // calls for the horizontal one too.
    if (across != down) {
        const auto [acrossWithBar, downWithBar] = outside(most.width() - barWidth, most.height() - barHeight);
        across = across || acrossWithBar;
        down = down || downWithBar;
    }
    // Worked out from the bars decided on, since the viewport may not have its new size yet. In
    // that example the room is 784x584 and the vertical maximum 699 - 584 + 1 = 116.
    const QSize room(most.width() - (down ? barWidth : 0), most.height() - (across ? barHeight : 0));
    setScrollRange(horizontalScrollBar(), horizontalScrollBar()->value(), content.left(), content.right(), room.width());
    setScrollRange(verticalScrollBar(), verticalScrollBar()->value(), content.top(), content.bottom(), room.height());
}

} // namespace kestrel
