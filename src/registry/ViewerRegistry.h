#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class ViewerType;

// True is -1 and False is 0, as the slot flags and the selector's result carry them.
enum Flag : std::int16_t { FlagFalse = 0, FlagTrue = -1 };

using SlotNumber = std::int16_t;

// The state that the windows share: the viewer slots, the files chosen in the File Selector
// and the directory it opens in.
namespace ViewerRegistry {

// One viewer window object per slot, created on its first reference and kept for the run.
extern std::vector<std::unique_ptr<ViewerType>> Viewers;
extern std::vector<Flag> SlotInUse;
extern QStringList SelectedFiles;
extern QString CurrentPath;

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
void OpenPaths(QStringList paths);
void LoadViewer(SlotNumber slot, const QString& path);

// Puts the registry back to program start (tests only).
void ResetForTests();

} // namespace ViewerRegistry
