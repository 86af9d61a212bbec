#pragma once
// The application's link to the driver: its own named port, through which
// the driver pushes messages to it, and a handle on the driver's port for
// one-way messages and requests.
//
// The own port is "VNL_MessagePort_" and the client's four characters; the
// driver opens it when the client registers ('MPCn'). The driver's port is
// looked up at once and again every 0.2 s until it exists; then the client
// registers. A request blocks the calling (main) thread on the driver port's
// own connection until the reply or its deadline; it never runs the loop
// meanwhile, so no other message is handled while it waits.
//
// Payloads from the driver are checked against the message table's sizes
// before any field is read; a payload of another size is dropped and logged.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/model/VNLMessengerDelegate.h"
#include "platform/log/Log.h"
#include "platform/ports/LocalPort.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/FdWatcher.h"
#include "platform/runloop/Scheduler.h"

namespace vnl::app {

// The loop the messenger lives on: its port is served and its retries run there.
struct MessengerLoop {
    runloop::FdWatcher& ports;
    runloop::Scheduler& timers;
};

class VNL_CarbonCocoaMessenger {
  public:
    static constexpr std::chrono::milliseconds kRemotePortRetry{200};
    // Nothing the driver sends the application is larger than its raw
    // device bytes; more is dropped by the port.
    static constexpr std::size_t kMaxIncomingPayload = 64 * 1024;
    // A whole keyset's dictionary is over a megabyte: the driver gets the
    // table's send time-out for each piece of this size, not for all of it.
    static constexpr std::size_t kBytesPerSendTimeout = 32 * 1024;

    // Opens the own port, looks up the driver's and registers with it.
    VNL_CarbonCocoaMessenger(MessengerLoop loop, std::uint32_t localID, std::string remotePortName,
                             VNLMessengerDelegate& owner);
    virtual ~VNL_CarbonCocoaMessenger();
    VNL_CarbonCocoaMessenger(const VNL_CarbonCocoaMessenger&) = delete;
    VNL_CarbonCocoaMessenger& operator=(const VNL_CarbonCocoaMessenger&) = delete;

    // The messenger made last and still alive; none before the first.
    static VNL_CarbonCocoaMessenger* defaultVNLMessenger();

    // Looks the driver's port up; registers when it is there, else tries
    // again after kRemotePortRetry.
    void makeRemotePort();
    // Drops the handle on the driver's port and looks it up again.
    void restartRemotePort();

    bool isLocalPortValid() const { return localPort_ != nullptr; }
    bool isRemotePortValid() const { return remotePort_ && remotePort_->isValid(); }
    // A handle exists, valid or not.
    bool doesRemotePortExist() const { return remotePort_ != nullptr; }

    // True when the message was handed to the driver's port.
    bool sendMessageWithId(std::uint32_t code, std::span<const std::uint8_t> data = {});
    // True when the driver answered in time; the answer is then in reply.
    bool sendRequestWithId(std::uint32_t code, ports::Bytes& reply);

    // 'MPCn' with this client's identifier.
    bool sendConnectMessage();
    // 'VCtl'.
    bool sendControlStateMessage(std::int32_t value, std::uint32_t group, std::uint32_t control,
                                 std::uint32_t axis);

    std::uint32_t localID() const { return localID_; }
    const std::string& remotePortName() const { return remotePortName_; }
    VNLMessengerDelegate& delegate() const { return owner_; }

  protected:
    // Every message from the driver; the product layers handle their codes
    // and pass the others on. The base handles 'VCtl' and ignores the rest.
    virtual void MessageCallbackForPort(std::uint32_t code, std::span<const std::uint8_t> data);

    // True when the payload's size is one the driver sends with this code;
    // otherwise the message is logged (rate-limited) and must be dropped.
    bool hasExpectedSize(std::uint32_t code, std::span<const std::uint8_t> data);
    // Logs a reply or message that is dropped, limited for each reason.
    void logDropped(std::uint32_t code, const char* why, std::size_t size, log::SiteLimiter& limit);

    log::SiteLimiter wrongReplyLog_;

  private:
    void openLocalPort(runloop::FdWatcher& loop);

    const std::uint32_t localID_;
    const std::string remotePortName_;
    VNLMessengerDelegate& owner_;
    runloop::Scheduler& timers_;
    std::unique_ptr<ports::RemotePort> remotePort_;
    runloop::Timer retryTimer_;
    bool retryLogged_ = false;
    log::SiteLimiter unknownCodeLog_;
    log::SiteLimiter wrongSizeLog_;
    log::SiteLimiter sendFailureLog_;
    // Last, so that it goes first: its handler calls into this object.
    std::unique_ptr<ports::LocalPort> localPort_;
};

}  // namespace vnl::app
