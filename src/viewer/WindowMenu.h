#pragma once

#include <QString>

// The caption of "&Minimize All" when the Window menu opens: "&Restore All" only when every
// viewer window is minimized.
QString MinimizeAllCaptionForOpenMenu();

// Minimizes every viewer window when `caption` is "&Minimize All", restores every one to the
// normal state when it is "&Restore All", and gives every viewer's item the other caption.
void MinimizeOrRestoreAll(const QString& caption);
