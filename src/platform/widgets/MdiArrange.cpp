#include "platform/widgets/MdiArrange.h"

#include "platform/widgets/MdiWorkspace.h"

#include <QList>
#include <QMdiSubWindow>
#include <QRect>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace kestrel {

namespace {

// One stretch of a length, as handed out by splitEvenly.
struct Band {
    int start;
    int length;
};

// The icons' slots: every icon gets the room of the largest one.
struct IconGrid {
    QSize slot;
    int columns = 1;
    int rows = 0;
};

constexpr int kWindowsPerCascadeRun = 6;

QList<QMdiSubWindow*> visibleSubWindows(const MdiWorkspace& area, MdiWorkspace::WindowOrder order)
{
    QList<QMdiSubWindow*> visible;
    for (QMdiSubWindow* window : area.subWindowList(order)) {
        if (window->isVisible())
            visible.append(window);
    }
    return visible;
}

QList<QMdiSubWindow*> iconWindows(const MdiWorkspace& area)
{
    QList<QMdiSubWindow*> icons;
    for (QMdiSubWindow* window : visibleSubWindows(area, area.activationOrder())) {
        if (window->isMinimized())
            icons.append(window);
    }
    return icons;
}

// The windows that are not minimized, the current one first and then the others from the top
// of the stack down.
QList<QMdiSubWindow*> openWindowsFrontToBack(const MdiWorkspace& area)
{
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* window : visibleSubWindows(area, MdiWorkspace::StackingOrder)) {
        if (!window->isMinimized())
            open.prepend(window);
    }
    if (QMdiSubWindow* current = area.currentSubWindow(); open.removeOne(current))
        open.prepend(current);
    return open;
}

IconGrid iconGridFor(const QList<QMdiSubWindow*>& icons, const QSize& areaSize)
{
    IconGrid grid;
    for (const QMdiSubWindow* icon : icons)
        grid.slot = grid.slot.expandedTo(icon->size());
    grid.columns = qMax(1, areaSize.width() / qMax(1, grid.slot.width()));
    grid.rows = (int(icons.size()) + grid.columns - 1) / grid.columns;
    return grid;
}

void placeIcons(const QList<QMdiSubWindow*>& icons, const IconGrid& grid, const QRect& area)
{
    for (int i = 0; i < icons.size(); ++i) {
        const int column = i % grid.columns;
        const int row = i / grid.columns;
        const QPoint topLeft(area.left() + column * grid.slot.width(),
                             area.top() + area.height() - (row + 1) * grid.slot.height());
        icons[i]->setGeometry(QRect(topLeft, icons[i]->size()));
    }
}

// Lines the icons up along the bottom of the area and returns the part of it left above them.
QRect arrangeIconsAndFreeArea(const MdiWorkspace& area, const QRect& domain)
{
    const QList<QMdiSubWindow*> icons = iconWindows(area);
    const IconGrid grid = iconGridFor(icons, domain.size());
    placeIcons(icons, grid, domain);
    const int iconsHeight = grid.rows * grid.slot.height();
    if (iconsHeight == 0 || iconsHeight > domain.height() / 2)
        return domain;
    return domain.adjusted(0, 0, 0, -iconsHeight);
}

// Cascade and tiles bring every window into view, so the scroll bars go: place the windows on
// the unscrolled area at its full size. Scrolling back first matters, because the workspace
// moves every window by the scroll offset when the offset snaps to zero after the arrangement.
QRect unscrolledArea(MdiWorkspace& area)
{
    area.horizontalScrollBar()->setValue(0);
    area.verticalScrollBar()->setValue(0);
    return QRect(QPoint(0, 0), area.maximumViewportSize());
}

void restoreMaximized(const QList<QMdiSubWindow*>& windows)
{
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized())
            window->showNormal();
    }
}

// The windows to arrange, in order, and the area they get; icons are lined up on the way.
struct OpenWindowsLayout {
    QList<QMdiSubWindow*> windows;
    QRect area;
};

OpenWindowsLayout prepareOpenWindows(MdiWorkspace& area)
{
    OpenWindowsLayout layout;
    area.revealCovered();
    // Taken before anything is restored: restoring a window raises it.
    layout.windows = openWindowsFrontToBack(area);
    layout.area = arrangeIconsAndFreeArea(area, unscrolledArea(area));
    restoreMaximized(layout.windows);
    return layout;
}

// Splits a length into bands that cover it exactly; the first (length % parts) bands get the
// remainder, one pixel each.
QList<Band> splitEvenly(int start, int length, int parts)
{
    QList<Band> bands;
    const int base = length / parts;
    const int remainder = length % parts;
    for (int i = 0; i < parts; ++i) {
        const int bandLength = base + (i < remainder ? 1 : 0);
        bands.append(Band{start, bandLength});
        start += bandLength;
    }
    return bands;
}

QRect transposed(const QRect& rect) { return QRect(rect.y(), rect.x(), rect.height(), rect.width()); }

// The least room a window needs along the stacking direction. Qt enforces only minimumSize, but
// a window smaller than its minimum size hint cannot show its title bar whole.
int largestMinimumExtent(const QList<QMdiSubWindow*>& windows, Qt::Orientation stacking)
{
    int largest = 1;
    for (const QMdiSubWindow* window : windows) {
        const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
        largest = qMax(largest, stacking == Qt::Vertical ? minimum.height() : minimum.width());
    }
    return largest;
}

// Tiling is written once for windows stacked top to bottom; side by side is the same layout
// with the axes swapped.
void tile(const QList<QMdiSubWindow*>& windows, const QRect& area, Qt::Orientation stacking)
{
    if (windows.isEmpty())
        return;
    const bool topToBottom = stacking == Qt::Vertical;
    const QRect frame = topToBottom ? area : transposed(area);
    const int count = int(windows.size());
    const int fitting = qBound(1, frame.height() / largestMinimumExtent(windows, stacking), count);
    const int stacks = (count + fitting - 1) / fitting;
    const int perStack = (count + stacks - 1) / stacks;
    const QList<Band> across = splitEvenly(frame.left(), frame.width(), stacks);
    for (int s = 0; s < stacks; ++s) {
        const QList<QMdiSubWindow*> stack = windows.mid(s * perStack, perStack);
        const QList<Band> along = splitEvenly(frame.top(), frame.height(), int(stack.size()));
        for (int i = 0; i < stack.size(); ++i) {
            const QRect cell(across[s].start, along[i].start, across[s].length, along[i].length);
            stack[i]->setGeometry(topToBottom ? cell : transposed(cell));
        }
    }
}

int titleBarHeight(const QMdiSubWindow& window)
{
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    return qMax(1, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window));
}

// At most a third of the area's shorter side goes to the steps, so every window keeps at least
// two thirds of the area.
int windowsPerRun(const QRect& area, int step)
{
    const int shorterSide = qMin(area.width(), area.height());
    return qBound(1, 1 + shorterSide / 3 / step, kWindowsPerCascadeRun);
}

void cascade(const QList<QMdiSubWindow*>& frontToBack, const QRect& area)
{
    if (frontToBack.isEmpty())
        return;
    const int step = titleBarHeight(*frontToBack.first());
    const int perRun = windowsPerRun(area, step);
    const QSize size = area.size() - QSize(step, step) * (perRun - 1);
    const int count = int(frontToBack.size());
    for (int i = 0; i < count; ++i) {
        const int offset = (i % perRun) * step;
        frontToBack[count - 1 - i]->setGeometry(QRect(area.topLeft() + QPoint(offset, offset), size));
    }
    // The others already lie in stacking order; the current one may not be on top, as Qt raises
    // every window it restores (Restore All) without activating it.
    frontToBack.first()->raise();
}

} // namespace

void CascadeChildren(MdiWorkspace& area)
{
    const OpenWindowsLayout layout = prepareOpenWindows(area);
    cascade(layout.windows, layout.area);
}

void TileChildrenHorizontally(MdiWorkspace& area)
{
    const OpenWindowsLayout layout = prepareOpenWindows(area);
    tile(layout.windows, layout.area, Qt::Vertical);
}

void TileChildrenVertically(MdiWorkspace& area)
{
    const OpenWindowsLayout layout = prepareOpenWindows(area);
    tile(layout.windows, layout.area, Qt::Horizontal);
}

void ArrangeIconsOfChildren(MdiWorkspace& area)
{
    // The viewport as it is, scroll bars and all: the workspace lines the icons up in the same place.
    const QList<QMdiSubWindow*> icons = iconWindows(area);
    const QRect domain = area.viewport()->rect();
    placeIcons(icons, iconGridFor(icons, domain.size()), domain);
}

void ArrangeChildren(MdiWorkspace& area, ArrangeCode code)
{
    switch (code) {
    case ArrangeCascade: CascadeChildren(area); break;
    case ArrangeTileHorizontal: TileChildrenHorizontally(area); break;
    case ArrangeTileVertical: TileChildrenVertically(area); break;
    case ArrangeIcons: ArrangeIconsOfChildren(area); break;
    default: break;
    }
}

} // namespace kestrel
