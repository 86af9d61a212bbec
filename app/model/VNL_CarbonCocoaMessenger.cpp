/*
 * Connects the application to the driver over two message ports: a local port the driver sends to,
 * and a remote port this side sends through. The constructor registers the object as the
 * process-wide messenger, opens the local port and then looks up the remote port, retrying on a
 * one-shot timer until it appears and sending a connect record each time it is found. Outgoing
 * messages take their timeouts from the application's message table; incoming control-state
 * records are size-checked against the driver's table and passed to the owner. Failures are
 * reported by return values and limited logs.
 */
#include "app/model/VNL_CarbonCocoaMessenger.h"

#include <algorithm>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace vnl::app {

namespace {

using common::FindMessage;
using common::Program;

// Set by each constructor and read by defaultVNLMessenger; null once the messenger it points to is
// destroyed.
VNL_CarbonCocoaMessenger* sharedMessenger = nullptr;

std::string codeText(std::uint32_t code) {
    return plist::fourCCToString(code);
}

}  // namespace

VNL_CarbonCocoaMessenger::VNL_CarbonCocoaMessenger(MessengerLoop loop, std::uint32_t localID,
                                                   std::string remotePortName,
                                                   VNLMessengerDelegate& owner)
    : localID_(localID),
      remotePortName_(std::move(remotePortName)),
      owner_(owner),
      timers_(loop.timers) {
    sharedMessenger = this;
    openLocalPort(loop.ports);
    makeRemotePort();
    sendConnectMessage();
}

VNL_CarbonCocoaMessenger::~VNL_CarbonCocoaMessenger() {
    // The local port is released first, as its callback captures this.
    localPort_.reset();
    // Cleared only while it still points here, so destroying an older messenger leaves a newer one
    // registered.
    if (sharedMessenger == this) {
        sharedMessenger = nullptr;
    }
}

VNL_CarbonCocoaMessenger* VNL_CarbonCocoaMessenger::defaultVNLMessenger() {
    return sharedMessenger;
}

void VNL_CarbonCocoaMessenger::openLocalPort(runloop::FdWatcher& loop) {
    const std::optional<std::string> name = common::ClientPortName(localID_);
    // Without a port name the messenger can still send but hears nothing from the driver.
    if (!name) {
        log::error("messenger: the client identifier %s names no port", codeText(localID_).c_str());
        return;
    }
    ports::PortOptions options;
    options.maxPayload = kMaxIncomingPayload;
    auto created = ports::LocalPort::create(
        *name, loop,
        [this](std::uint32_t code, std::span<const std::uint8_t> payload) {
            MessageCallbackForPort(code, payload);
            return std::optional<ports::Bytes>();
        },
        options);
    // A taken name is reported apart from other failures; on every failure localPort_ stays empty.
    if (created.status == ports::Status::InUse) {
        log::error(
            "messenger: the port %s is taken (is the application running twice?); "
            "nothing from the driver reaches this copy",
            name->c_str());
        return;
    }
    if (created.status != ports::Status::Ok) {
        log::error("messenger: cannot open the port %s (%s)", name->c_str(),
                   ports::toString(created.status));
        return;
    }
    localPort_ = std::move(created.port);
    log::info("messenger: listening on the port %s", name->c_str());
}

void VNL_CarbonCocoaMessenger::makeRemotePort() {
    // Cancelling first keeps a single retry pending when this runs from restartRemotePort while a
    // retry is waiting.
    retryTimer_.cancel();
    ports::PortOptions options;
    options.maxPayload = common::kMaxPropertyListPayload;
    auto found = ports::RemotePort::lookup(remotePortName_, options);
    remotePort_ = std::move(found.port);
    if (!remotePort_) {
        // Logged once per outage: the flag is reset only after the port is found.
        if (!retryLogged_) {
            log::info("messenger: no driver port %s yet (%s); looking again every %lld ms",
                      remotePortName_.c_str(), ports::toString(found.status),
                      static_cast<long long>(kRemotePortRetry.count()));
            retryLogged_ = true;
        }
        retryTimer_ = timers_.startOneShot(kRemotePortRetry, [this] { makeRemotePort(); });
        return;
    }
    retryLogged_ = false;
    log::info("messenger: found the driver port %s", remotePortName_.c_str());
    // Every successful lookup, after a restart too, announces this client with a connect record.
    sendConnectMessage();
}

void VNL_CarbonCocoaMessenger::restartRemotePort() {
    remotePort_.reset();
    makeRemotePort();
}

bool VNL_CarbonCocoaMessenger::sendMessageWithId(std::uint32_t code,
                                                 std::span<const std::uint8_t> data) {
    if (!isRemotePortValid()) {
        return false;
    }
    const common::MessageInfo* info = FindMessage(code, Program::Application);
    const auto perPiece = info ? info->sendTimeout : common::kApplicationSendTimeout;
    // The send timeout grows with the payload: the per-message timeout times the count of
    // kBytesPerSendTimeout-sized pieces, rounded up and at least 1; e.g. an empty payload gets one
    // timeout, one two and a half pieces long gets three.
    const auto pieces =
        std::max<std::size_t>(1, (data.size() + kBytesPerSendTimeout - 1) / kBytesPerSendTimeout);
    const ports::Status status = remotePort_->send(code, data, perPiece * pieces);
    if (status != ports::Status::Ok) {
        log::limited(sendFailureLog_, LOG_INFO, "messenger: %s not delivered to the driver (%s)",
                     codeText(code).c_str(), ports::toString(status));
        return false;
    }
    return true;
}

bool VNL_CarbonCocoaMessenger::sendRequestWithId(std::uint32_t code, ports::Bytes& reply) {
    if (!isRemotePortValid()) {
        return false;
    }
    const common::MessageInfo* info = FindMessage(code, Program::Application);
    const auto sendTimeout = info ? info->sendTimeout : common::kApplicationSendTimeout;
    const auto replyTimeout = info ? info->replyTimeout : common::kApplicationReplyTimeout;
    // Requests carry no payload; only the reply has data.
    ports::RemotePort::Reply answer = remotePort_->request(code, {}, sendTimeout, replyTimeout);
    if (answer.status != ports::Status::Ok) {
        return false;
    }
    // reply is written only on success and left as it was on any failure.
    reply = std::move(answer.bytes);
    return true;
}

bool VNL_CarbonCocoaMessenger::sendConnectMessage() {
    common::SPortConnectDisconnectSpec record(localID_);
    return sendMessageWithId(common::message::kPortConnect, record.Serialize());
}

bool VNL_CarbonCocoaMessenger::sendControlStateMessage(std::int32_t value, std::uint32_t group,
                                                       std::uint32_t control, std::uint32_t axis) {
    common::SControlSpec record(group, control, value, axis);
    return sendMessageWithId(common::message::kControlState, record.Serialize());
}

void VNL_CarbonCocoaMessenger::MessageCallbackForPort(std::uint32_t code,
                                                      std::span<const std::uint8_t> data) {
    // Only control-state records are acted on; other codes the driver's table lists are ignored
    // quietly, and codes it does not list are logged.
    if (code != common::message::kControlState) {
        if (!FindMessage(code, Program::Driver)) {
            logDropped(code, "a code the driver does not send", data.size(), unknownCodeLog_);
        }
        return;
    }
    // Checked before deserializing so a short payload is never read as a record.
    if (!hasExpectedSize(code, data)) {
        return;
    }
    common::SControlSpec record;
    record.Deserialize(data);
    // The owner takes axis before value, unlike the order of the record's constructor.
    owner_.hardwareControlChangeForGroup(record.group, record.control, record.axis, record.value);
}

bool VNL_CarbonCocoaMessenger::hasExpectedSize(std::uint32_t code,
                                               std::span<const std::uint8_t> data) {
    const common::MessageInfo* info = FindMessage(code, Program::Driver);
    // A code missing from the driver's table always fails; a maxSize of 0 means no upper bound.
    const bool fits = info && data.size() >= info->minSize &&
                      (info->maxSize == 0 || data.size() <= info->maxSize);
    if (!fits) {
        logDropped(code, "a payload of the wrong size", data.size(), wrongSizeLog_);
    }
    return fits;
}

// Each caller passes its own limiter, so a flood of one kind of drop does not hide another.
void VNL_CarbonCocoaMessenger::logDropped(std::uint32_t code, const char* why, std::size_t size,
                                          log::SiteLimiter& limit) {
    log::limited(limit, LOG_INFO, "messenger: dropped %s from the driver: %s (%zu bytes)",
                 codeText(code).c_str(), why, size);
}

}  // namespace vnl::app
