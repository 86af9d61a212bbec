#pragma once
// The agent's way to the driver's port "VNL_Tessel": one-way messages and
// requests with the agent's short time-outs.
//
// The port is looked up at start, again after a send found it missing or
// gone (at most once a second), and whenever the driver is seen to come up,
// so an agent started before the driver, or one that outlived a driver
// restart, reaches the new driver.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/log/RateLimiter.h"
#include "platform/ports/RemotePort.h"

class DriverPort {
  public:
    DriverPort();

    // Looks the port up now; true when the driver's port is there.
    bool lookUp();
    bool valid() const { return port_ && port_->isValid(); }

    vnl::ports::Status send(std::uint32_t code, std::span<const std::uint8_t> payload);
    vnl::ports::RemotePort::Reply request(std::uint32_t code,
                                          std::span<const std::uint8_t> payload = {});

  private:
    // The port, looked up again when it is missing or gone and a look-up is
    // due; nullptr when the driver cannot be reached (logged, limited).
    vnl::ports::RemotePort* reachable();
    void forgetWhenGone(vnl::ports::Status status);

    std::unique_ptr<vnl::ports::RemotePort> port_;
    vnl::log::RateLimiter lookUps_{std::chrono::seconds(1)};
    vnl::log::RateLimiter missingLog_;
    bool wasFound_ = false;
};
