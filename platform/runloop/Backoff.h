#pragma once
// The waits between tries at something that may come back (a compositor that
// restarted, a peer that stopped answering): 1 s, then twice the wait before,
// up to 30 s, as the driver waits for its unit. A success starts over.

#include <algorithm>
#include <chrono>

namespace vnl::runloop {

class Backoff {
  public:
    using Duration = std::chrono::steady_clock::duration;

    static constexpr Duration kFirst = std::chrono::seconds(1);
    static constexpr Duration kLongest = std::chrono::seconds(30);

    // The wait before the next try; each call doubles the one after.
    Duration next() {
        const Duration wait = wait_;
        wait_ = std::min(wait_ * 2, kLongest);
        return wait;
    }
    void reset() { wait_ = kFirst; }

  private:
    Duration wait_ = kFirst;
};

}  // namespace vnl::runloop
