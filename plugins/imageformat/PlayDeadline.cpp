#include "PlayDeadline.h"

#include <condition_variable>
#include <mutex>

namespace kestrel::imageformat {

PlayDeadline::PlayDeadline(std::chrono::milliseconds limit)
    : timer_([this, limit](std::stop_token gone) {
          std::mutex mutex;
          std::condition_variable_any wake;
          std::unique_lock lock(mutex);
          // Nothing but the deadline's going wakes it before the time is up.
          wake.wait_for(lock, gone, limit, [] { return false; });
          if (!gone.stop_requested())
              passed_.request_stop();
      })
{
}

} // namespace kestrel::imageformat
