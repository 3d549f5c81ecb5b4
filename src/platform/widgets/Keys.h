#pragma once

#include <QKeySequence>

#include <optional>
#include <span>

class QKeyEvent;

namespace kestrel {

// What a key does. Each part of the program acts on the commands that are its own: the
// scrolling client on the corners (the scroll area's own keys it leaves to Qt), the workspace on
// stepping through its children, the viewer on zooming, the frame on quitting.
enum class KeyCommand {
    ScrollArea,
    ScrollToTopLeft,
    ScrollToBottomRight,
    ZoomIn,
    ZoomOut,
    NaturalSize,
    FitToWindow,
    NextChild,
    PreviousChild,
    Copy,
    SaveAs,
    Print,
    Properties,
    NextEntry,
    PreviousEntry,
    NextBackdrop,
    NextPicture,
    PreviousPicture,
    Quit,
    OpenFiles,
    CloseChild,
    FullScreen,
    Exit,
};

// A row of the README's key table: the keys and what they do.
struct KeyRow {
    const char* keys;
    const char* action;
};

struct KeyBinding {
    KeyCommand command;
    Qt::Key key;
    // The modifiers the key is pressed with, and those that make no difference to it.
    Qt::KeyboardModifiers modifiers;
    Qt::KeyboardModifiers ignored;
    // Neighbouring bindings may share a row.
    const KeyRow* row;
};

// Every key the program answers outside the File Selector, in the README's order.
std::span<const KeyBinding> keyBindings();
// The command a key press asks for, if any.
std::optional<KeyCommand> keyCommandOf(const QKeyEvent& event);
// The keys of a command that a window takes as shortcuts, whatever has the focus inside it.
QList<QKeySequence> shortcutsOf(KeyCommand command);
// The first of them, for a command of one key.
QKeySequence shortcutOf(KeyCommand command);

} // namespace kestrel
