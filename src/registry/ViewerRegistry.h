#pragma once

#include "base/Error.h"
#include "platform/design/Flag.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class ViewerType;

namespace kestrel {
class MdiFrameForm;
namespace picture {
class Picture;
}
} // namespace kestrel

using SlotNumber = std::int16_t;

// The state that the windows share: the viewer slots, the files chosen in the File Selector
// and the directory it opens in.
namespace ViewerRegistry {

// One viewer window object per slot, created on its first reference and kept for the run.
extern std::vector<std::unique_ptr<ViewerType>> Viewers;
extern std::vector<Flag> SlotInUse;
extern QStringList SelectedFiles;
extern QString CurrentPath;

// The frame the viewers open in and whose pointer shows the hourglass while files open; given
// once at start, before any viewer is used.
void AttachFrame(kestrel::MdiFrameForm& frame);

// The number of slots the 16-bit slot numbers allow.
inline constexpr int kMaxSlots = 32768;

// The slot's viewer object, created on first reference.
ViewerType& ViewerAt(SlotNumber slot);

// The lowest free slot, marked as taken; grows the table by one when every slot is taken.
// Returns -1 when all kMaxSlots slots are taken.
SlotNumber AllocateViewerSlot();
void CloseAllViewers();
void OpenFiles();
// Opens each path in a viewer of its own, in the order given, under the hourglass, as the Open
// command does with the files chosen in the File Selector (command-line files and drops too).
void openPaths(QStringList paths);
// Opens the slot's viewer and shows the picture in the file at `path`, shown again whenever the
// file changes; a file that does not load is reported, and the viewer closed and its slot given
// back.
void LoadViewer(SlotNumber slot, const QString& path);
// Shows the picture `step` places on from the slot's (1 the next, -1 the previous) among the
// pictures of its folder, in the File Selector's order and round the ends, in the same viewer
// at its natural size. A file that does not load is reported, and the one after it tried.
void StepThroughFolder(SlotNumber slot, int step);
// Shows a loaded picture in the slot's viewer, opening it first unless it is open, as the file
// at `path`: the path in the image's tag, the file name in the caption and the Edit command.
void ShowPicture(SlotNumber slot, const kestrel::picture::Picture& picture, const QString& path);

// Puts the registry back to program start (tests only).
void ResetForTests();

} // namespace ViewerRegistry
