/*
 * Drives an sd-bus connection from an outside loop. The bus descriptor turning readable, its
 * duplicate turning writable and a one-shot timer at sd-bus's next timeout all run process().
 * process() drains sd_bus_process and then re-arms from what sd-bus wants next. Once processing
 * fails or the connection drops, nothing is re-armed, yet processed_ still runs after each pass.
 */
#include "platform/gnome/BusWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/gnome/BusConnection.h"

namespace vnl::gnome {
namespace {

// sd-bus keeps its deadlines on CLOCK_MONOTONIC, in microseconds.
std::chrono::microseconds monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds plus nanoseconds are truncated to microseconds, the unit sd_bus_get_timeout gives
    // its absolute time in.
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace

BusWatch::BusWatch(BusConnection& bus, runloop::FdWatcher& loop, runloop::Scheduler& scheduler,
                   std::function<void()> processed)
    : bus_(bus),
      loop_(loop),
      scheduler_(scheduler),
      processed_(std::move(processed)),
      writeFd_(::fcntl(bus.fd(), F_DUPFD_CLOEXEC, 0)) {
    reading_ = loop_.watchReadable(bus_.fd(), [this] { process(); });
    arm();
}

BusWatch::~BusWatch() {
    soon_.cancel();
    deadline_.cancel();
    writing_.reset();
    reading_.reset();
    if (writeFd_ >= 0) {
        ::close(writeFd_);
    }
}

void BusWatch::sent() {
    arm();
    // One pending zero-delay run serves every sent() made before the loop turns.
    if (!soon_.active()) {
        soon_ = scheduler_.startOneShot(runloop::Scheduler::Duration::zero(), [this] {
            // Cancelled inside its own callback so that active() turns false and the next sent()
            // can schedule again.
            soon_.cancel();
            process();
        });
    }
}

void BusWatch::process() {
    int r = 0;
    // A positive result means a message was handled and more may wait; zero or an error ends the
    // loop.
    while ((r = sd_bus_process(bus_.bus(), nullptr)) > 0) {
    }
    if (r < 0 || !bus_.connected()) {
        deadline_.cancel();
        writing_.reset();
        reading_.reset();
    } else {
        arm();
    }
    processed_();
}

void BusWatch::arm() {
    const int events = sd_bus_get_events(bus_.bus());
    if (events >= 0 && (events & POLLOUT) != 0) {
        if (!writing_ && writeFd_ >= 0) {
            writing_ = loop_.watchWritable(writeFd_, [this] { process(); });
        }
    } else {
        writing_.reset();
    }
    std::uint64_t until = 0;
    // UINT64_MAX is sd-bus's value for no deadline, so no timer is kept.
    if (sd_bus_get_timeout(bus_.bus(), &until) < 0 || until == UINT64_MAX) {
        deadline_.cancel();
        return;
    }
    // A deadline already passed gives a negative wait, clamped to zero: a deadline of 5,000,000 µs
    // seen at 5,200,000 µs fires at once.
    const auto left = std::chrono::microseconds(until) - monotonicNow();
    deadline_ = scheduler_.startOneShot(std::max(left, std::chrono::microseconds::zero()),
                                        [this] { process(); });
}

}  // namespace vnl::gnome
