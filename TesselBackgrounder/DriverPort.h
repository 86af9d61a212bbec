#pragma once
// The agent's way to the driver's port "VNL_Tessel": one-way messages and
// requests with the agent's short time-outs, and relay data on a connection
// of its own.
//
// Relay data ('VDat') is flow-controlled: the driver leaves a record in its
// port while the unit has no room for it, and reads nothing more from that
// connection meanwhile. On its own connection, with a small send buffer, that
// holds back only relay data, and little of it waits between the two
// programs; the agent offers records without waiting and, when the port is
// full, is called back on its loop when to offer again.
//
// The port is looked up at start, again after a send found it missing or
// gone (at most once a second), whenever the driver is seen to come up, and
// as soon as the port folder tells that the driver's port has appeared (the
// driver's MIDI device appears before its port opens), so an agent started
// before the driver, or one that outlived a driver restart, reaches the new
// driver at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "platform/log/RateLimiter.h"
#include "platform/ports/PortArrivalWatch.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/Executor.h"

class DriverPort {
  public:
    // What may wait unread in the driver's port on the relay connection.
    static constexpr int kRelaySendBuffer = 16 * 1024;

    // loop: the owner's, where the relay's room is watched.
    explicit DriverPort(vnl::runloop::Executor& loop);
    ~DriverPort();
    DriverPort(const DriverPort&) = delete;
    DriverPort& operator=(const DriverPort&) = delete;

    // Looks the port up now; true when the driver's port is there.
    bool lookUp();
    bool valid() const { return port_ && port_->isValid(); }

    vnl::ports::Status send(std::uint32_t code, std::span<const std::uint8_t> payload);
    vnl::ports::RemotePort::Reply request(std::uint32_t code,
                                          std::span<const std::uint8_t> payload = {});
    // Relay data, sent only when the port takes it at once. TimedOut when
    // the port is full: onRoom is called on the loop once it may take data
    // again, or once the connection was replaced or lost (an offer then
    // finds the new port, or none).
    vnl::ports::Status offerRelayData(std::span<const std::uint8_t> payload,
                                      std::function<void()> onRoom);

  private:
    // The port, looked up again when it is missing or gone and a look-up is
    // due; nullptr when the driver cannot be reached (logged, limited).
    vnl::ports::RemotePort* reachable();
    void forgetWhenGone(vnl::ports::Status status);
    // Ends the connections; whoever waits for relay room hears at once.
    void closeConnections();
    void relayRoom();
    void portAppeared();

    vnl::runloop::Executor& loop_;
    std::unique_ptr<vnl::ports::RemotePort> port_;
    std::unique_ptr<vnl::ports::RemotePort> relay_;
    // While relay data waits for room: the watch (ended before relay_ goes)
    // and who to tell.
    std::unique_ptr<vnl::runloop::FdWatcher::Watch> relayWatch_;
    std::function<void()> onRelayRoom_;
    vnl::runloop::Timer relayLost_;
    std::unique_ptr<vnl::ports::PortArrivalWatch> arrivals_;
    vnl::log::RateLimiter lookUps_{std::chrono::seconds(1)};
    vnl::log::RateLimiter missingLog_;
    bool wasFound_ = false;
};
