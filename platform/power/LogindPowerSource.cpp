/*
 * Listens for logind's PrepareForSleep signal on the system bus and turns its flag into a
 * PowerNotice for the handler. The Impl constructor opens the bus, adds the match and an eventfd,
 * then starts one thread in run(), which drains sd-bus (calling onSignal) and polls the bus
 * descriptor and the eventfd. Delivery and setHandler share handlerMutex. The destructor signals
 * the eventfd and joins the thread before the bus is closed.
 */
#include "platform/power/LogindPowerSource.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"

namespace vnl::power {
namespace {

constexpr const char* kLogindName = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kManagerInterface = "org.freedesktop.login1.Manager";

// Every driver object in a process would say the same; once is enough.
void logNoBusOnce(int error) {
    // Shared by every instance in the process; exchange lets exactly one caller log, even when
    // several start at once.
    static std::atomic<bool> logged{false};
    if (!logged.exchange(true)) {
        log::info("power: no system bus (%s); sleep and wake notices are off",
                  std::strerror(error));
    }
}

}  // namespace

struct LogindPowerSource::Impl {
    Impl() {
        int r = sd_bus_open_system(&bus);
        if (r >= 0) {
            r = sd_bus_match_signal(bus, &match, kLogindName, kLogindPath, kManagerInterface,
                                    "PrepareForSleep", &Impl::onSignal, this);
        }
        if (r < 0) {
            logNoBusOnce(-r);
            // Drops whatever part was set up; both unref calls accept null, so a failed open and a
            // failed match end the same way.
            release();
            return;
        }
        stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stopFd < 0) {
            log::error("power: eventfd failed (%s); sleep and wake notices are off",
                       std::strerror(errno));
            release();
            return;
        }
        listening = true;
        thread = std::thread([this] { run(); });
    }

    ~Impl() {
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            // Makes the eventfd readable so the poll in waitForBus returns and run() ends; the bus
            // is released only after the join, since the thread still uses it.
            [[maybe_unused]] auto written = ::write(stopFd, &one, sizeof one);
            thread.join();
        }
        release();
        if (stopFd >= 0) {
            ::close(stopFd);
        }
    }

    void release() {
        match = sd_bus_slot_unref(match);
        bus = sd_bus_flush_close_unref(bus);
    }

    static int onSignal(sd_bus_message* message, void* userdata, sd_bus_error*) {
        int sleeping = 0;
        if (sd_bus_message_read(message, "b", &sleeping) < 0) {
            log::info("power: PrepareForSleep without its flag; ignored");
            return 0;
        }
        static_cast<Impl*>(userdata)->deliver(sleeping ? PowerNotice::WillSleep
                                                       : PowerNotice::HasPoweredOn);
        return 0;
    }

    void deliver(PowerNotice notice) {
        // Held while the handler runs, so setHandler waits for a call in progress; a handler must
        // not call setHandler itself.
        std::lock_guard lock(handlerMutex);
        if (handler) {
            handler(notice);
        }
    }

    void run() {
        for (;;) {
            int r;
            // Each positive return means a message was handled; looping until zero empties the
            // queue, so no signal sits unprocessed while the thread polls.
            while ((r = sd_bus_process(bus, nullptr)) > 0) {
            }
            if (r < 0) {
                log::info("power: system bus lost (%s); sleep and wake notices are off",
                          std::strerror(-r));
                listening = false;
                return;
            }
            if (!waitForBus()) {
                return;
            }
        }
    }

    // False when asked to stop or when the bus cannot be waited on.
    bool waitForBus() {
        const int events = sd_bus_get_events(bus);
        if (events < 0) {
            return false;
        }
        pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(events), 0}, {stopFd, POLLIN, 0}};
        // An interrupted poll leaves both revents at zero, so the caller loops again.
        if (poll(fds, 2, busTimeoutMs()) < 0 && errno != EINTR) {
            return false;
        }
        return (fds[1].revents & POLLIN) == 0;
    }

    // sd-bus gives the deadline of a pending call as CLOCK_MONOTONIC time.
    int busTimeoutMs() {
        std::uint64_t deadline = 0;
        if (sd_bus_get_timeout(bus, &deadline) <= 0 || deadline == UINT64_MAX) {
            return -1;
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                                    static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
        // Rounded up: a deadline 1500 µs away gives (1500 + 999) / 1000 = 2 ms, so poll does not
        // wake just short of it and spin.
        return deadline <= nowUs ? 0 : static_cast<int>((deadline - nowUs + 999) / 1000);
    }

    sd_bus* bus = nullptr;
    sd_bus_slot* match = nullptr;
    int stopFd = -1;
    std::thread thread;
    // Atomic because isListening reads it on other threads while run() clears it.
    std::atomic<bool> listening{false};
    std::mutex handlerMutex;
    Handler handler;
};

LogindPowerSource::LogindPowerSource() : impl_(std::make_unique<Impl>()) {}

LogindPowerSource::~LogindPowerSource() = default;

void LogindPowerSource::setHandler(Handler handler) {
    std::lock_guard lock(impl_->handlerMutex);
    impl_->handler = std::move(handler);
}

bool LogindPowerSource::isListening() const {
    return impl_->listening;
}

}  // namespace vnl::power
