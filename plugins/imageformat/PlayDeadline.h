#pragma once

#include <chrono>
#include <stop_token>
#include <thread>

namespace kestrel::imageformat {

// Asks a play to stop once a time has passed since it was made, unless it is gone before: a
// waiting thread of its own, woken early when it goes, so nothing outlives it.
class PlayDeadline {
public:
    explicit PlayDeadline(std::chrono::milliseconds limit);

    std::stop_token stop() const { return passed_.get_token(); }
    bool hasPassed() const { return passed_.stop_requested(); }

private:
    std::stop_source passed_;
    std::jthread timer_;
};

} // namespace kestrel::imageformat
