#include "platform/runloop/AsioFdWatch.h"

namespace vnl::runloop {

AsioFdWatch::AsioFdWatch(asio::io_context& io, int fd, Readiness readiness,
                         std::function<void()> onReady)
    : descriptor_(io, fd), readiness_(readiness), onReady_(std::move(onReady)) {}

AsioFdWatch::~AsioFdWatch() {
    stop();
}

void AsioFdWatch::start() {
    // Not shared with any other thread yet: nothing to lock against.
    armLocked();
}

void AsioFdWatch::armLocked() {
    descriptor_.async_wait(
        readiness_ == Readiness::Readable ? asio::posix::stream_descriptor::wait_read
                                          : asio::posix::stream_descriptor::wait_write,
        [self = shared_from_this()](const std::error_code& error) { self->ready(error); });
}

void AsioFdWatch::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (descriptor_.is_open()) {
        // Aborts the pending wait; its handler sees stopped_ and ends.
        descriptor_.release();
    }
}

void AsioFdWatch::ready(const std::error_code& error) {
    std::lock_guard lock(mutex_);
    if (stopped_ || error == asio::error::operation_aborted) {
        return;
    }
    onReady_();
    // After a failed wait the owner learns the cause from its own read; waiting
    // again would only spin on the same failure.
    if (!stopped_ && !error) {
        armLocked();
    }
}

}  // namespace vnl::runloop
