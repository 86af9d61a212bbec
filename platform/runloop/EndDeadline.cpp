/*
 * Runs a watcher thread that ends the process with _exit if the program has not ended within a
 * limit after a signal or arm(). start() creates an eventfd and the thread, and watch blocks until
 * the signal descriptor or the eventfd is readable. A count from kStop on means stop; otherwise
 * the countdown starts, polling the eventfd for a stop until the limit passes. The destructor
 * writes kStop, joins the thread and closes the eventfd.
 */
#include "platform/runloop/EndDeadline.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::runloop {
namespace {

constexpr std::uint64_t kArm = 1;
// Added by the destructor: any count from it on means stop.
constexpr std::uint64_t kStop = 1 << 20;
constexpr int kForever = -1;

}  // namespace

std::unique_ptr<EndDeadline> EndDeadline::start(int signalDescriptor,
                                                std::chrono::milliseconds limit, int exitStatus) {
    int wake = ::eventfd(0, EFD_CLOEXEC);
    if (wake < 0) {
        log::error("cannot set a deadline for ending: %s", std::strerror(errno));
        return nullptr;
    }
    std::unique_ptr<EndDeadline> deadline(new EndDeadline(wake, limit, exitStatus));
    // The destructor joins this thread before the object goes, so the raw pointer outlives its
    // uses in watch.
    deadline->thread_ = std::thread([raw = deadline.get(), signalDescriptor] {
        raw->watch(signalDescriptor);
    });
    return deadline;
}

EndDeadline::EndDeadline(int wake, std::chrono::milliseconds limit, int exitStatus)
    : wake_(wake), limit_(limit), exitStatus_(exitStatus) {}

EndDeadline::~EndDeadline() {
    std::uint64_t stop = kStop;
    [[maybe_unused]] auto written = ::write(wake_, &stop, sizeof stop);
    thread_.join();
    ::close(wake_);
}

void EndDeadline::arm() {
    std::uint64_t arm = kArm;
    [[maybe_unused]] auto written = ::write(wake_, &arm, sizeof arm);
}

void EndDeadline::watch(int signalDescriptor) {
    // The signal is left for the loop to read: only its arrival matters here.
    pollfd waits[] = {{wake_, POLLIN, 0}, {signalDescriptor, POLLIN, 0}};
    while (::poll(waits, 2, kForever) < 0 && errno == EINTR) {
    }
    std::uint64_t count = 0;
    // Reading resets the counter to zero, so during the countdown only a later write wakes the
    // poll; a wake by the signal alone leaves the eventfd unread.
    if ((waits[0].revents & POLLIN) && ::read(wake_, &count, sizeof count) == sizeof count &&
        count >= kStop)
        return;
    pollfd stop{wake_, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + limit_;
    for (;;) {
        // Rounding up keeps a fraction of a millisecond left from becoming a zero-timeout poll.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        int polled = ::poll(&stop, 1, static_cast<int>(left.count()));
        // A second arm during the countdown reads as 1 and is ignored, so the limit keeps running
        // from the first wake.
        if (polled > 0 && ::read(wake_, &count, sizeof count) == sizeof count && count >= kStop)
            return;
    }
    log::error("did not end within %lld ms of the signal to end (held by a call into another "
               "process): ending now, without closing in order",
               static_cast<long long>(limit_.count()));
    ::_exit(exitStatus_);
}

}  // namespace vnl::runloop
