#pragma once

// Hands the active viewer's bitmap to the paint program, PBRUSH.EXE, found on PATH, and goes on
// without waiting for it.
void EditWithPaint();
