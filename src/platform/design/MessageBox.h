#pragma once

#include <QString>

#include <functional>

namespace kestrel {

enum MessageStyle : int {
    MessageWarning = 48,     // OK button and the warning icon
    MessageInformation = 64, // OK button and the information icon
};

// The application's title, which a message box without a title of its own shows.
QString applicationTitle();

// Shows a modal message box with an OK button and returns when it is closed. An empty title
// stands for the application's title. Details, when given, are a scrollable text the box shows
// on request.
void MsgBox(const QString& text, int style, const QString& title = QString(), const QString& details = QString());

// Tests put a recorder in place of the real box; an empty handler brings the real box back.
using MessageBoxHandler = std::function<void(const QString& text, int style, const QString& title)>;
void setMessageBoxHandler(MessageBoxHandler handler);

} // namespace kestrel
