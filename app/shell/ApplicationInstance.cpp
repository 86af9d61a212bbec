/*
 * claim tries to create the named local port. While the name is taken, it asks the holder to come
 * to the front, and it waits only when the holder is quitting; it then retries every 50 ms until
 * the port is free or quitWait runs out. The port's handler answers only kComeToFront. It calls
 * comeToFront, which runs the show callback, or stores the ask for onComeToFront to run if no
 * callback is set yet. quitting stops the port from accepting, so that later starts wait instead
 * of asking.
 */
#include "app/shell/ApplicationInstance.h"

#include <chrono>
#include <optional>
#include <thread>

#include "platform/log/Log.h"
#include "platform/ports/RemotePort.h"

namespace vnl::shell {

namespace {

using namespace std::chrono_literals;

// The running application answers once its loop runs: a sanitized build on
// a busy machine takes seconds to get there.
constexpr ports::Timeout kSendLimit = 1s;
constexpr ports::Timeout kAnswerLimit = 15s;

// How often a waiting start tries the name again.
constexpr auto kRetryInterval = 50ms;

enum class Asked { BroughtToFront, Quitting, Failed };

// Asks the application that holds the port to come to the front. An
// application without a port (it stopped taking asks) or one that went away
// while asked is quitting.
Asked askTheRunningOne() {
    auto found = ports::RemotePort::lookup(ApplicationInstance::kPortName);
    // The name is held but nothing accepts on it, which is what a holder that called quitting()
    // leaves behind.
    if (found.status == ports::Status::NoPort) {
        return Asked::Quitting;
    }
    if (!found.port) {
        log::error("TesselQV already runs for this user, but it could not be reached (%s); "
                   "this start ends",
                   ports::toString(found.status));
        return Asked::Failed;
    }
    const auto reply =
        found.port->request(ApplicationInstance::kComeToFront, {}, kSendLimit, kAnswerLimit);
    if (reply.status == ports::Status::NoPort) {
        return Asked::Quitting;
    }
    if (reply.status != ports::Status::Ok) {
        log::error("TesselQV already runs for this user, but it did not answer (%s); this start "
                   "ends",
                   ports::toString(reply.status));
        return Asked::Failed;
    }
    log::info("TesselQV already runs for this user: it was brought to the front; this start ends");
    return Asked::BroughtToFront;
}

}  // namespace

ApplicationInstance::Claim ApplicationInstance::claim(runloop::FdWatcher& loop,
                                                      std::chrono::milliseconds quitWait) {
    // The object is made with new rather than make_unique because the constructor is private.
    std::unique_ptr<ApplicationInstance> instance(new ApplicationInstance());
    ApplicationInstance* self = instance.get();
    const auto handler = [self](std::uint32_t code, std::span<const std::uint8_t>) {
        if (code != kComeToFront) {
            // Other codes get an empty optional; the handled ask gets an empty Bytes as its reply.
            return std::optional<ports::Bytes>();
        }
        self->comeToFront();
        return std::optional<ports::Bytes>(ports::Bytes());
    };
    auto created = ports::LocalPort::create(kPortName, loop, handler);
    std::optional<std::chrono::steady_clock::time_point> waitEnds;
    // Each pass asks again, because a new holder may have taken the name between tries; that
    // holder is then brought to the front rather than waited for.
    while (created.status == ports::Status::InUse) {
        const Asked asked = askTheRunningOne();
        if (asked != Asked::Quitting) {
            return {nullptr, asked == Asked::Failed};
        }
        const auto now = std::chrono::steady_clock::now();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(quitWait);
        // The deadline starts at the first wait, not at the start of claim. For example, with
        // quitWait at 30 s and the first wait at t=2 s, claim gives up at the first retry at or
        // after t=32 s.
        if (!waitEnds) {
            log::info("TesselQV is still quitting for this user: this start waits for it to end "
                      "(at most %lld s)",
                      static_cast<long long>(seconds.count()));
            waitEnds = now + quitWait;
        } else if (now >= *waitEnds) {
            log::error("the quitting TesselQV did not end within %lld s; this start ends",
                       static_cast<long long>(seconds.count()));
            return {nullptr, true};
        }
        std::this_thread::sleep_for(kRetryInterval);
        created = ports::LocalPort::create(kPortName, loop, handler);
    }
    // Any failure other than InUse leaves the port null, so guards() is false and the application
    // runs without the lock.
    if (created.status != ports::Status::Ok) {
        log::error("cannot make sure that TesselQV runs only once for this user (%s): it runs "
                   "anyway",
                   ports::toString(created.status));
    }
    instance->port_ = std::move(created.port);
    return {std::move(instance), false};
}

ApplicationInstance::~ApplicationInstance() = default;

void ApplicationInstance::onComeToFront(std::function<void()> show) {
    show_ = std::move(show);
    // asked_ is cleared before show_ runs, so a later onComeToFront does not repeat the stored
    // ask. A null show only replaces the callback and keeps the ask pending.
    if (asked_ && show_) {
        asked_ = false;
        show_();
    }
}

void ApplicationInstance::quitting() {
    if (port_) {
        port_->stopAccepting();
    }
}

void ApplicationInstance::comeToFront() {
    log::info("another start of TesselQV asked this one to come to the front");
    if (!show_) {
        asked_ = true;
        return;
    }
    show_();
}

}  // namespace vnl::shell
