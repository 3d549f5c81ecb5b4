#pragma once


namespace kestrel {

class MdiWorkspace;

// The arrangement codes of the Window menu.
enum ArrangeCode : int {
    ArrangeCascade = 0,
    ArrangeTileHorizontal = 1,
    ArrangeTileVertical = 2,
    ArrangeIcons = 3,
};

// How the arrangements treat the child windows, as a classic MDI frame does:
// - Hidden sub-windows (closed, or unloaded and waiting for deletion) are left alone.
// - Minimized windows stay icons. Cascade and the tiles first line the icons up along the bottom
//   and keep that strip free, so that no open window hides an icon (unless the strip would take
//   more than half of the area; then the open windows get all of it).
// - A maximized window is restored to normal and arranged with the others.
// - The current window comes first: on top for cascade, top (or left) for the tiles.
// Positions are in the viewport's coordinates. Cascade and the tiles scroll the area back to its
// origin and use it at its size without scroll bars, since none are needed once the windows fit.

// Equal-sized windows stepped down and right by one title bar, the current window last and on
// top. The size lets a run of six windows (fewer in a small area) end at the bottom-right
// corner; the seventh starts a new run at the top-left corner.
void CascadeChildren(MdiWorkspace& area);
// The open windows one above the other, each the full width, splitting the height exactly. When
// they would get lower than their minimum height, further columns are opened beside the first.
void TileChildrenHorizontally(MdiWorkspace& area);
// The open windows side by side, each the full height, splitting the width exactly. When they
// would get narrower than their minimum width, further rows are opened below the first.
void TileChildrenVertically(MdiWorkspace& area);
// The minimized windows in a row along the bottom from the left, wrapping upward when the row is
// full; open windows are not touched. The icons go in the area's activation order and at the
// places the workspace itself gives them when it lines them up again (on every minimize, restore and
// resize), so that the two never disagree.
void ArrangeIconsOfChildren(MdiWorkspace& area);

// Runs the arrangement of a code; any other code changes nothing.
void ArrangeChildren(MdiWorkspace& area, ArrangeCode code);

} // namespace kestrel
