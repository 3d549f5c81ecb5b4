/*
 * Holds one table that ties keys to commands, and answers questions from it in both directions. A
 * key press is looked up by its key and modifiers to give a command, and a command is looked up to
 * give its key sequences. Each binding also points to the row of text that describes it, so the
 * wording sits beside the keys it explains. The table is constant and nothing here keeps state, so
 * the functions can be called in any order.
 */
#include "platform/widgets/Keys.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>

namespace kestrel {

namespace {

// As the required modifiers this asks for the bare key; as the ignored ones it makes every
// modifier count, so Shift + Space is not Space.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
// A picture key reads the same with Shift ("+" needs it on many layouts) and on the keypad.
constexpr Qt::KeyboardModifiers kCharacterKey = Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier;

// The rows are named objects because bindings refer to them by address: the Up, Down, Page Up and
// Page Down bindings all hold the address of this one.
constexpr KeyRow kScrollDown{"Up, Down, Page Up, Page Down", "scroll up and down"};
constexpr KeyRow kScrollAcross{"Left, Right", "scroll across"};
constexpr KeyRow kCorners{"Home / End", "go to the top-left / bottom-right corner"};
constexpr KeyRow kZoomSteps{"`+` / `-` (main keyboard or keypad)", "Zoom In / Zoom Out, exactly as the buttons"};
constexpr KeyRow kNaturalSize{"`0`", "the natural size again"};
constexpr KeyRow kFit{"`F`", "the largest size at which the whole picture fits the viewer; `+` and `-` go on from there"};
constexpr KeyRow kStepping{"Ctrl + Tab / Ctrl + Shift + Tab", "the next / previous viewer, in the order they were opened"};
constexpr KeyRow kCopy{"Ctrl + C", "Copy, as in the viewer's File menu"};
constexpr KeyRow kSaveAs{"Ctrl + Shift + S", "Save As, as in the viewer's File menu"};
constexpr KeyRow kPrint{"Ctrl + P", "Print, as in the viewer's File menu"};
constexpr KeyRow kProperties{"Alt + Enter", "Properties, as in the viewer's File menu"};
constexpr KeyRow kEntries{"Ctrl + Page Down / Ctrl + Page Up",
                          "an icon's or cursor's next / previous entry, in the file's own order (round from the last to the first), at its natural size"};
// The backdrops are named in the order of ImageControl::Backdrop, so a change to that enum needs
// this text changed too.
constexpr KeyRow kBackdrop{"`B`", "what shows behind transparent pixels, in turn: the window colour, a checkerboard, black, white (each viewer its own)"};
constexpr KeyRow kPictures{"Space / Backspace",
                           "the next / previous picture of the viewer's folder, in the File Selector's order (round from the last to the first), at its natural size"};
// The condition is only told here, not tested: keyCommandOf gives Quit for any plain Escape, and
// the caller has to look at viewers and focus.
constexpr KeyRow kQuit{"Escape", "Quit, while no viewer is open or a toolbar button has the focus"};
constexpr KeyRow kOpen{"Ctrl + O", "Open: the File Selector"};
constexpr KeyRow kClose{"Ctrl + W, Ctrl + F4", "close the active viewer"};
constexpr KeyRow kFullScreen{"F11", "the frame in full screen, and back"};
constexpr KeyRow kExit{"Ctrl + Q", "Quit, whatever has the focus"};

// A key may stand here more than once if its modifiers differ: Page Down alone scrolls, with Ctrl
// it steps to the next entry. Two bindings that accept the same press would leave the later one
// unreachable by key. Shift + Tab reaches Qt programs as Key_Backtab, hence that key for
// PreviousChild.
constexpr KeyBinding kBindings[] = {
    {KeyCommand::ScrollArea, Qt::Key_Up, kNone, Qt::KeypadModifier, &kScrollDown},
    {KeyCommand::ScrollArea, Qt::Key_Down, kNone, Qt::KeypadModifier, &kScrollDown},
    {KeyCommand::ScrollArea, Qt::Key_PageUp, kNone, Qt::KeypadModifier, &kScrollDown},
    {KeyCommand::ScrollArea, Qt::Key_PageDown, kNone, Qt::KeypadModifier, &kScrollDown},
    {KeyCommand::ScrollArea, Qt::Key_Left, kNone, Qt::KeypadModifier, &kScrollAcross},
    {KeyCommand::ScrollArea, Qt::Key_Right, kNone, Qt::KeypadModifier, &kScrollAcross},
    {KeyCommand::ScrollToTopLeft, Qt::Key_Home, kNone, Qt::KeypadModifier, &kCorners},
    {KeyCommand::ScrollToBottomRight, Qt::Key_End, kNone, Qt::KeypadModifier, &kCorners},
    {KeyCommand::ZoomIn, Qt::Key_Plus, kNone, kCharacterKey, &kZoomSteps},
    {KeyCommand::ZoomOut, Qt::Key_Minus, kNone, kCharacterKey, &kZoomSteps},
    {KeyCommand::NaturalSize, Qt::Key_0, kNone, kCharacterKey, &kNaturalSize},
    {KeyCommand::FitToWindow, Qt::Key_F, kNone, kCharacterKey, &kFit},
    {KeyCommand::NextChild, Qt::Key_Tab, Qt::ControlModifier, kNone, &kStepping},
    {KeyCommand::PreviousChild, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, kNone, &kStepping},
    {KeyCommand::Copy, Qt::Key_C, Qt::ControlModifier, kNone, &kCopy},
    {KeyCommand::SaveAs, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, kNone, &kSaveAs},
    {KeyCommand::Print, Qt::Key_P, Qt::ControlModifier, kNone, &kPrint},
    {KeyCommand::Properties, Qt::Key_Return, Qt::AltModifier, kNone, &kProperties},
    {KeyCommand::Properties, Qt::Key_Enter, Qt::AltModifier, Qt::KeypadModifier, &kProperties},
    {KeyCommand::NextEntry, Qt::Key_PageDown, Qt::ControlModifier, Qt::KeypadModifier, &kEntries},
    {KeyCommand::PreviousEntry, Qt::Key_PageUp, Qt::ControlModifier, Qt::KeypadModifier, &kEntries},
    {KeyCommand::NextBackdrop, Qt::Key_B, kNone, kCharacterKey, &kBackdrop},
    {KeyCommand::NextPicture, Qt::Key_Space, kNone, kNone, &kPictures},
    {KeyCommand::PreviousPicture, Qt::Key_Backspace, kNone, kNone, &kPictures},
    {KeyCommand::Quit, Qt::Key_Escape, kNone, kNone, &kQuit},
    {KeyCommand::OpenFiles, Qt::Key_O, Qt::ControlModifier, kNone, &kOpen},
    {KeyCommand::CloseChild, Qt::Key_W, Qt::ControlModifier, kNone, &kClose},
    {KeyCommand::CloseChild, Qt::Key_F4, Qt::ControlModifier, kNone, &kClose},
    {KeyCommand::FullScreen, Qt::Key_F11, kNone, kNone, &kFullScreen},
    {KeyCommand::Exit, Qt::Key_Q, Qt::ControlModifier, kNone, &kExit},
};

bool matches(const KeyBinding& binding, const QKeyEvent& event)
{
    // The ignored modifiers are cleared first and the rest must be equal, not merely included.
    // Keypad + loses its keypad flag and zooms in; Ctrl and + keeps Ctrl and matches nothing.
    return event.key() == binding.key && (event.modifiers() & ~binding.ignored) == binding.modifiers;
}

} // namespace

// The span views the static table, so it stays valid for the whole run.
std::span<const KeyBinding> keyBindings() { return kBindings; }

std::optional<KeyCommand> keyCommandOf(const QKeyEvent& event)
{
    const auto found = std::find_if(std::begin(kBindings), std::end(kBindings),
                                    [&](const KeyBinding& binding) { return matches(binding, event); });
    if (found == std::end(kBindings))
        return std::nullopt;
    return found->command;
}

// Collects in table order, so CloseChild gives Ctrl + W, then Ctrl + F4. The ignored modifiers are
// left out of the sequences.
QList<QKeySequence> shortcutsOf(KeyCommand command)
{
    QList<QKeySequence> keys;
    for (const KeyBinding& binding : kBindings) {
        if (binding.command == command)
            keys << QKeySequence(QKeyCombination(binding.modifiers, binding.key));
    }
    return keys;
}

// Needs a command with at least one binding, since front() must not be called on an empty list.
QKeySequence shortcutOf(KeyCommand command) { return shortcutsOf(command).front(); }

} // namespace kestrel
