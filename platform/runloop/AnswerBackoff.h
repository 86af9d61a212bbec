#pragma once
// Whether to ask a peer that did not answer last time (a shell that is
// stopped, a program that holds a name and says nothing): not until a wait
// has passed, 1 s after the first silence, then twice the wait before, up
// to 30 s (Backoff). An answer opens the way at once. So a silent peer costs
// one deadline per wait, never one per question.

#include <chrono>

#include "platform/runloop/Backoff.h"

namespace vnl::runloop {

class AnswerBackoff {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    bool mayAsk(TimePoint now) const { return now >= next_; }
    // Whether the last question went unanswered.
    bool silent() const { return silent_; }

    // True when this ends a silence.
    bool answered() {
        backoff_.reset();
        next_ = {};
        const bool ended = silent_;
        silent_ = false;
        return ended;
    }
    // The wait before the next question.
    Backoff::Duration unanswered(TimePoint now) {
        silent_ = true;
        const Backoff::Duration wait = backoff_.next();
        next_ = now + wait;
        return wait;
    }

  private:
    Backoff backoff_;
    TimePoint next_{};
    bool silent_ = false;
};

}  // namespace vnl::runloop
