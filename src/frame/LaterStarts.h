#pragma once

#include <QStringList>

// Opens the files a later start of the program handed over, exactly as file arguments open,
// and brings the frame to the front. While a dialog or message is up they wait for it to close,
// as the Open command's own list never has other files opening in the middle of it.
void openFilesOfLaterStart(const QStringList& paths);
