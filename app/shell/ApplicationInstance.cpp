#include "app/shell/ApplicationInstance.h"

#include <chrono>

#include "platform/log/Log.h"
#include "platform/ports/RemotePort.h"

namespace vnl::shell {

namespace {

using namespace std::chrono_literals;

// The running application answers once its loop runs: a sanitized build on
// a busy machine takes seconds to get there.
constexpr ports::Timeout kSendLimit = 1s;
constexpr ports::Timeout kAnswerLimit = 15s;

// Asks the application that holds the port to come to the front.
void askTheRunningOne() {
    auto found = ports::RemotePort::lookup(ApplicationInstance::kPortName);
    if (!found.port) {
        log::error("TesselQV already runs for this user, but it could not be reached (%s); "
                   "this start ends",
                   ports::toString(found.status));
        return;
    }
    const auto reply =
        found.port->request(ApplicationInstance::kComeToFront, {}, kSendLimit, kAnswerLimit);
    if (reply.status != ports::Status::Ok) {
        log::error("TesselQV already runs for this user, but it did not answer (%s); this start "
                   "ends",
                   ports::toString(reply.status));
        return;
    }
    log::info("TesselQV already runs for this user: it was brought to the front; this start ends");
}

}  // namespace

std::unique_ptr<ApplicationInstance> ApplicationInstance::claim(runloop::FdWatcher& loop) {
    std::unique_ptr<ApplicationInstance> instance(new ApplicationInstance());
    ApplicationInstance* self = instance.get();
    auto created = ports::LocalPort::create(
        kPortName, loop, [self](std::uint32_t code, std::span<const std::uint8_t>) {
            if (code != kComeToFront) {
                return std::optional<ports::Bytes>();
            }
            self->comeToFront();
            return std::optional<ports::Bytes>(ports::Bytes());
        });
    if (created.status == ports::Status::InUse) {
        askTheRunningOne();
        return nullptr;
    }
    if (created.status != ports::Status::Ok) {
        log::error("cannot make sure that TesselQV runs only once for this user (%s): it runs "
                   "anyway",
                   ports::toString(created.status));
    }
    instance->port_ = std::move(created.port);
    return instance;
}

ApplicationInstance::~ApplicationInstance() = default;

void ApplicationInstance::onComeToFront(std::function<void()> show) {
    show_ = std::move(show);
    if (asked_ && show_) {
        asked_ = false;
        show_();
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
