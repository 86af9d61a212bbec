#include "TesselBackgrounder/DriverPort.h"

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "platform/log/Log.h"

using vnl::ports::RemotePort;
using vnl::ports::Status;

DriverPort::DriverPort() {
    if (!lookUp()) {
        vnl::log::error("remotePort is not valid");
        vnl::log::info("the driver's port %s is not open yet; it is looked up again when needed",
                       vnl::common::VNL_TesselCFMessagePortName);
    }
}

bool DriverPort::lookUp() {
    auto found = RemotePort::lookup(vnl::common::VNL_TesselCFMessagePortName);
    port_ = std::move(found.port);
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
    if (auto held = missingLog_.admit()) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "SendMessage no remote port (%p) or remote port invalid (%llu similar "
                        "lines suppressed)",
                        static_cast<void*>(port_.get()), *held);
    }
    return nullptr;
}

void DriverPort::forgetWhenGone(Status status) {
    if (status == Status::NoPort && port_) {
        port_.reset();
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

RemotePort::Reply DriverPort::request(std::uint32_t code, std::span<const std::uint8_t> payload) {
    RemotePort* port = reachable();
    if (port == nullptr)
        return {Status::NoPort, {}};
    auto reply =
        port->request(code, payload, vnl::common::kAgentTimeout, vnl::common::kAgentTimeout);
    forgetWhenGone(reply.status);
    return reply;
}
