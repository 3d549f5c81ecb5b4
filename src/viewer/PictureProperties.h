#pragma once

#include <QString>

namespace kestrel {
class ImageControl;
}

// What the file of the control's picture holds, as plain text: its path and size in bytes, then
// what its headers state.
QString PropertiesText(const QString& path);

// Shows PropertiesText in a message box titled with the file's name.
void ShowProperties(const kestrel::ImageControl& image);
