/*
 * Keeps two connections to the driver's named port and finds them again when they go: a main one
 * for messages and requests, and a relay one with a small send buffer. Every send first goes
 * through reachable(), which retries a rate-limited look-up when the port is missing or invalid.
 * After the send, forgetWhenGone() drops both connections once it reports NoPort. Relay offers
 * never wait: a full port stores one callback and watches for room on the loop, and
 * closeConnections() hands that callback a later loop turn.
 */
#include "TesselBackgrounder/DriverPort.h"

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "platform/log/Log.h"

#include <utility>

using vnl::ports::RemotePort;
using vnl::ports::Status;

DriverPort::DriverPort(vnl::runloop::Executor& loop) : loop_(loop) {
    // The arrival callback looks up only while the port is not valid, so a port already held is
    // kept.
    arrivals_ = vnl::ports::PortArrivalWatch::create(vnl::common::VNL_TesselCFMessagePortName, loop_,
                                                     [this] { portAppeared(); });
    if (!lookUp()) {
        vnl::log::error("remotePort is not valid");
        vnl::log::info("the driver's port %s is not open yet; it is looked up again when needed",
                       vnl::common::VNL_TesselCFMessagePortName);
    }
}

DriverPort::~DriverPort() {
    // Both watches' callbacks capture this, so they end before the rest of the object goes.
    arrivals_.reset();
    relayWatch_.reset();
}

void DriverPort::portAppeared() {
    if (!valid())
        lookUp();
}

void DriverPort::closeConnections() {
    if (relayWatch_) {
        relayWatch_.reset();
        // Not from inside the caller's own offer: on the loop, a turn later.
        relayLost_ = loop_.startOneShot(std::chrono::steady_clock::duration::zero(),
                                        [this] { relayRoom(); });
    }
    port_.reset();
    relay_.reset();
}

void DriverPort::relayRoom() {
    relayWatch_.reset();
    // The callback is taken out before it runs because it may offer again and store a new onRoom,
    // which must not be overwritten.
    if (auto onRoom = std::exchange(onRelayRoom_, nullptr))
        onRoom();
}

bool DriverPort::lookUp() {
    // The old connections end first, so a failed look-up leaves none rather than stale ones.
    closeConnections();
    port_ = RemotePort::lookup(vnl::common::VNL_TesselCFMessagePortName).port;
    // The relay connection is opened only when the main one was found, so relay_ is never set
    // without port_.
    relay_ = port_ ? RemotePort::lookup(vnl::common::VNL_TesselCFMessagePortName,
                                        {.sendBuffer = kRelaySendBuffer})
                         .port
                   : nullptr;
    // This is logged only on a change from not found to found, so repeated look-ups against a
    // present port stay quiet.
    if (port_ && !wasFound_)
        vnl::log::info("connected to the driver's port %s",
                       vnl::common::VNL_TesselCFMessagePortName);
    wasFound_ = port_ != nullptr;
    return wasFound_;
}

RemotePort* DriverPort::reachable() {
    if (!valid() && lookUps_.admit())
        lookUp();
    if (valid())
        return port_.get();
    // The value admitted is the count of lines held back since the last one, printed as the
    // suppressed count.
    if (auto held = missingLog_.admit()) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "SendMessage no remote port (%p) or remote port invalid (%llu similar "
                        "lines suppressed)",
                        static_cast<void*>(port_.get()), *held);
    }
    return nullptr;
}

void DriverPort::forgetWhenGone(Status status) {
    // Only NoPort ends the connections; clearing wasFound_ makes the next successful look-up log
    // the connection again.
    if (status == Status::NoPort && port_) {
        closeConnections();
        wasFound_ = false;
        vnl::log::info("the driver's port went away");
    }
}

Status DriverPort::send(std::uint32_t code, std::span<const std::uint8_t> payload) {
    RemotePort* port = reachable();
    if (port == nullptr)
        return Status::NoPort;
    Status status = port->send(code, payload, vnl::common::kAgentTimeout);
    forgetWhenGone(status);
    return status;
}

Status DriverPort::offerRelayData(std::span<const std::uint8_t> payload,
                                  std::function<void()> onRoom) {
    // Relay data needs the main port reachable as well, because that is where look-ups and their
    // rate limit live.
    if (reachable() == nullptr || relay_ == nullptr)
        return Status::NoPort;
    const Status status =
        relay_->send(vnl::common::message::kServerData, payload, vnl::ports::Timeout::zero());
    forgetWhenGone(status);
    // Only TimedOut stores onRoom, replacing any earlier one; a single watch serves however many
    // offers found the port full.
    if (status == Status::TimedOut) {
        onRelayRoom_ = std::move(onRoom);
        if (!relayWatch_)
            relayWatch_ = relay_->watchRoom(loop_, [this] { relayRoom(); });
    }
    return status;
}

RemotePort::Reply DriverPort::request(std::uint32_t code, std::span<const std::uint8_t> payload) {
    RemotePort* port = reachable();
    if (port == nullptr)
        return {Status::NoPort, {}};
    auto reply =
        port->request(code, payload, vnl::common::kAgentTimeout, vnl::common::kAgentTimeout);
    forgetWhenGone(reply.status);
    return reply;
}
