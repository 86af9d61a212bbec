#pragma once
// The driver's ends of the message ports: its own port, through which the
// configuration application and the background agent send it messages; the
// agent's port; and one port per registered application client. Time-outs
// come from the shared message table, so a caller names only the code.
//
// The agent may start after the driver, stop and start again: its port is
// looked up again when a send finds it gone (at most once a second) and at
// once when a message only the agent sends arrives. A request waits on the
// agent port's own connection with a deadline and never runs the executor
// meanwhile, so hardware input waits instead of being handled in the middle
// of an action. An agent that leaves a request unanswered has stopped
// answering (it is stuck): until it answers again one request a second is
// sent to it and the others fail at once, so it costs a press at most one
// request's wait; the log says so once, then at most every 30 s.
//
// Everything runs on the driver executor.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/ports/LocalPort.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/Clock.h"

namespace vnl::runloop {
class FdWatcher;
}

class MessengerPorts {
  public:
    using Handler = vnl::ports::LocalPort::Handler;
    using Reply = vnl::ports::RemotePort::Reply;

    // Clients register with a four-character code; a misbehaving one must not
    // open connections without end.
    static constexpr std::size_t kMaxClients = 16;
    static constexpr std::chrono::seconds kAgentLookupInterval{1};
    static constexpr std::chrono::seconds kSilentAgentRetryInterval{1};
    static constexpr std::chrono::seconds kSilentAgentReportInterval{30};

    MessengerPorts(vnl::runloop::FdWatcher& loop, const vnl::runloop::Clock& clock,
                   std::string_view localName, std::string_view agentName, Handler handler);
    ~MessengerPorts();
    MessengerPorts(const MessengerPorts&) = delete;
    MessengerPorts& operator=(const MessengerPorts&) = delete;

    // False when the driver's port could not be made (another live driver
    // owns the name; logged): nothing then reaches this driver.
    bool HasLocalPort() const { return local_ != nullptr; }
    // The driver's port's flow control (LocalPort::setGate, retryHeld).
    void SetGate(vnl::ports::LocalPort::Gate gate);
    void RetryHeld();
    const std::string& AgentName() const { return agentName_; }

    // Looks up the client's port "VNL_MessagePort_" + its four characters and
    // keeps it under the identifier, replacing an earlier one. The entry stays
    // when the port is not there (sends to it then fail until the client
    // registers again). False, and nothing kept, for an identifier that makes
    // no port name or when kMaxClients others are registered.
    bool RegisterClient(std::uint32_t clientID);
    void UnregisterClient(std::uint32_t clientID);
    // In ascending order.
    std::vector<std::uint32_t> ClientIDs() const;

    // One-way messages of the driver, with the table's send time-out.
    // Refused for a code the driver does not send to that peer.
    vnl::ports::Status SendToClient(std::uint32_t clientID, std::uint32_t code,
                                    std::span<const std::uint8_t> payload);
    vnl::ports::Status SendToAgent(std::uint32_t code, std::span<const std::uint8_t> payload);
    // The unit's own data passed on to a client: sent only when the client's
    // port takes it at once (TimedOut otherwise), so a client that reads
    // slower than the unit sends never holds up the driver. What a client
    // misses is counted and logged at a limited rate, naming it.
    vnl::ports::Status ForwardToClient(std::uint32_t clientID, std::uint32_t code,
                                       std::span<const std::uint8_t> payload);
    // The same to every registered client, the one with firstClientID first;
    // the first failure, or Ok (NoPort without clients).
    vnl::ports::Status ForwardToEveryClient(std::uint32_t firstClientID, std::uint32_t code,
                                            std::span<const std::uint8_t> payload);
    // The same for the unit's data bound for the agent's relays.
    vnl::ports::Status ForwardToAgent(std::uint32_t code, std::span<const std::uint8_t> payload);
    // A request to the agent with the table's send and reply time-outs.
    Reply RequestFromAgent(std::uint32_t code, std::span<const std::uint8_t> payload);

  private:
    enum class AgentState { Unknown, Reachable, Missing };

    std::optional<vnl::ports::Bytes> Receive(std::uint32_t code,
                                             std::span<const std::uint8_t> payload);
    // The agent's port when it is valid, looking it up again when that is due
    // (or at once with force); null when the agent cannot be reached.
    vnl::ports::RemotePort* Agent(bool force = false);
    void ReportAgent(AgentState state, vnl::ports::Status status);
    void NoteUnanswered(std::uint32_t code, std::chrono::milliseconds waited);
    void NoteAnswered();

    // Since the agent left a request unanswered, until it answers one.
    struct Silence {
        vnl::runloop::Clock::TimePoint since;
        vnl::runloop::Clock::TimePoint lastTry;
        vnl::runloop::Clock::TimePoint lastLine;
        std::uint64_t sinceLine = 0;
        std::uint64_t total = 0;
    };

    const vnl::runloop::Clock& clock_;
    std::string agentName_;
    Handler handler_;
    std::unique_ptr<vnl::ports::RemotePort> agent_;
    std::optional<vnl::runloop::Clock::TimePoint> lastAgentLookup_;
    AgentState agentState_ = AgentState::Unknown;
    std::optional<Silence> agentSilence_;
    // A null port: the client registered but its port was not there.
    std::map<std::uint32_t, std::unique_ptr<vnl::ports::RemotePort>> clients_;
    // Forwarded messages each client's port did not take, since it registered.
    std::map<std::uint32_t, std::unique_ptr<vnl::log::DropReport>> missed_;
    vnl::log::DropReport agentMissed_{LOG_INFO, "the background agent",
                                      "message(s) of the unit's data for its relays"};
    // Declared last, so it goes first: no message arrives while the rest is
    // being destroyed.
    std::unique_ptr<vnl::ports::LocalPort> local_;
};
