/*
 * Runs the search under busy_. start() opens a port arrival watch and looks at once; each look
 * calls join_, and a failed look schedules the next one on the executor. Timer callbacks and
 * notices check closed_ under busy_ before doing anything.
 */
#include "platform/midi/ServerSearch.h"

#include <algorithm>

#include "platform/midi/ServerControl.h"

namespace vnl::midi {

ServerSearch::ServerSearch(runloop::Executor& executor, std::function<Status()> join)
    : executor_(executor), join_(std::move(join)) {}

ServerSearch::~ServerSearch() {
    close();
}

void ServerSearch::start() {
    std::lock_guard lock(busy_);
    if (closed_ || looking_) {
        return;
    }
    looking_ = true;
    arrivals_ = ports::PortArrivalWatch::create(kServerPortName, executor_, [this] { noticed(); });
    wait_ = kFirstWait;
    looksLeft_ = kLooksAfterNotice;
    lookLocked();
}

void ServerSearch::close() {
    {
        std::lock_guard lock(busy_);
        closed_ = true;
    }
    // Nothing of the search touches these any more.
    next_.cancel();
    arrivals_.reset();
}

void ServerSearch::stopLocked() {
    looking_ = false;
    next_.cancel();
    arrivals_.reset();
}

void ServerSearch::lookLocked() {
    const Status joined = join_();
    if (joined == Status::Ok) {
        stopLocked();
        return;
    }
    // With notices, a plain NoServer uses up one of the looks left. A server that is there but
    // silent, or no watch at all, keeps the backoff going: 100, 200, 400, 800, then 1000 ms each
    // time.
    const bool notices = arrivals_ && arrivals_->watching();
    if (notices && joined == Status::NoServer) {
        if (looksLeft_ == 0) {
            return;  // until the next notice
        }
        --looksLeft_;
    }
    const Duration wait = wait_;
    wait_ = std::min(wait_ * 2, kLongestWait);
    lookAfterLocked(wait);
}

// Not from inside the notice itself: a join stops the search, and with it
// the watch that is telling.
void ServerSearch::noticed() {
    std::lock_guard lock(busy_);
    if (closed_ || !looking_) {
        return;
    }
    wait_ = kFirstWait;
    looksLeft_ = kLooksAfterNotice;
    lookAfterLocked(Duration::zero());
}

void ServerSearch::lookAfterLocked(Duration wait) {
    next_ = executor_.startOneShot(wait, [this] {
        std::lock_guard lock(busy_);
        if (!closed_) {
            lookLocked();
        }
    });
}

}  // namespace vnl::midi
