#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kestrel::convert {

// Work items run in processes of their own, forked before any thread or toolkit state exists:
// each worker has its own fonts, caches and memory, and one that crashes takes only the item it
// was on with it.
struct PoolTasks {
    // Run once in each worker before its first item (where the toolkit is started).
    std::function<void()> startWorker;
    // Runs item `index` in a worker: nothing when it succeeded, else what went wrong.
    std::function<std::optional<QString>(int index)> runItem;
    // Told in the parent as each item ends, with what went wrong, if anything; an item whose
    // worker died on it ends when the last worker has gone.
    std::function<void(int index, const std::optional<QString>& failure)> itemEnded;
};

// Runs items 0 to count - 1 in `workers` processes.
void runInProcesses(int count, int workers, const PoolTasks& tasks);

} // namespace kestrel::convert
