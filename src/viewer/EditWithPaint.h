#pragma once

class ViewerType;

// Hands the viewer's bitmap to the paint program, PBRUSH.EXE, found on PATH, and goes on
// without waiting for it.
void EditWithPaint(const ViewerType& viewer);
