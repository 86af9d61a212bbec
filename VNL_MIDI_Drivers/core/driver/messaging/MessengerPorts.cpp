/*
 * Owns the driver's local message port and its links to registered clients and the background
 * agent. Incoming messages pass through Receive to the handler, and a message only the agent sends
 * also prompts a fresh lookup of the agent's port. Outgoing messages are checked against the
 * message table for their direction. They are then sent with the table's timeout, or without
 * waiting when forwarded, and forwards that time out are counted in drop reports. Requests to a
 * silent agent are throttled to one per retry interval, and its reachability and silence are
 * logged only at changes or intervals.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/MessengerPorts.h"

#include <algorithm>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

using vnl::common::FindMessage;
using vnl::common::MessageInfo;
using vnl::common::Program;
using vnl::ports::Status;

namespace {

std::string CodeText(std::uint32_t code) {
    return vnl::plist::fourCCToString(code);
}

// The table's entry for a message the driver sends to `to`; null (logged)
// when the driver sends no such message there.
const MessageInfo* DriverMessage(std::uint32_t code, Program to) {
    // The table is searched among the messages the driver sends, and the entry's destination must
    // equal to. A code the driver sends only to the agent is therefore refused for a client, and
    // the reverse.
    const MessageInfo* info = FindMessage(code, Program::Driver);
    if (info == nullptr || info->to != to) {
        VNL_LOG_LIMITED(LOG_ERR, "The driver has no message '%s' for that peer; not sent",
                        CodeText(code).c_str());
        return nullptr;
    }
    return info;
}

// Codes that only the agent sends: their arrival means the agent is up.
bool OnlyTheAgentSends(std::uint32_t code) {
    // A code in the agent's table but not in the application's cannot have come from the
    // application.
    return FindMessage(code, Program::Agent) != nullptr &&
           FindMessage(code, Program::Application) == nullptr;
}

}  // namespace

MessengerPorts::MessengerPorts(vnl::runloop::FdWatcher& loop, const vnl::runloop::Clock& clock,
                               std::string_view localName, std::string_view agentName,
                               Handler handler)
    : clock_(clock), agentName_(agentName), handler_(std::move(handler)) {
    // The port calls Receive for each message and uses its return value as the reply. The payload
    // cap is raised to the property-list maximum.
    auto created = vnl::ports::LocalPort::create(
        localName, loop, [this](std::uint32_t code, std::span<const std::uint8_t> payload) {
            return Receive(code, payload);
        },
        // A keyset's dictionary from the application runs past the ports' default cap.
        vnl::ports::PortOptions{.maxPayload = vnl::common::kMaxPropertyListPayload});
    // On either failure local_ stays empty, so SetGate and RetryHeld later do nothing. The
    // constructor still goes on to look for the agent.
    if (created.status == Status::Ok) {
        local_ = std::move(created.port);
        vnl::log::info("Listening for the configuration application and the agent on port '%.*s'",
                       static_cast<int>(localName.size()), localName.data());
    } else if (created.status == Status::InUse) {
        vnl::log::error(
            "The message port '%.*s' belongs to another running driver: the configuration "
            "application and the agent will not reach this one",
            static_cast<int>(localName.size()), localName.data());
    } else {
        vnl::log::error("Cannot open the message port '%.*s' (%s): nothing can reach the driver",
                        static_cast<int>(localName.size()), localName.data(),
                        vnl::ports::toString(created.status));
    }
    // The lookup is forced so that the agent's state is known and logged from the start,
    // regardless of the lookup interval.
    Agent(true);
}

MessengerPorts::~MessengerPorts() = default;

std::optional<vnl::ports::Bytes> MessengerPorts::Receive(std::uint32_t code,
                                                         std::span<const std::uint8_t> payload) {
    // With no usable agent port, this forces an immediate lookup before the handler runs, even
    // within the lookup interval.
    if (OnlyTheAgentSends(code) && (agent_ == nullptr || !agent_->isValid())) {
        Agent(true);
    }
    return handler_(code, payload);
}

void MessengerPorts::SetGate(vnl::ports::LocalPort::Gate gate) {
    if (local_) {
        local_->setGate(std::move(gate));
    }
}

void MessengerPorts::RetryHeld() {
    if (local_) {
        local_->retryHeld();
    }
}

bool MessengerPorts::RegisterClient(std::uint32_t clientID) {
    const std::optional<std::string> name = vnl::common::ClientPortName(clientID);
    // An ID that ClientPortName cannot turn into a port name is refused.
    if (!name) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "Refused a client with the identifier %08X: no port can carry that name",
                        clientID);
        return false;
    }
    // The cap counts only new identifiers, so an already registered client can register again when
    // the map is full.
    if (!clients_.contains(clientID) && clients_.size() >= kMaxClients) {
        VNL_LOG_LIMITED(LOG_WARNING, "Refused the client '%s': %zu clients are registered already",
                        CodeText(clientID).c_str(), kMaxClients);
        return false;
    }
    auto found = vnl::ports::RemotePort::lookup(*name);
    if (found.status == Status::Ok) {
        // A client registers again whenever it finds the driver anew (the
        // application does so twice as it starts): only the first is news.
        if (!clients_.contains(clientID)) {
            VNL_LOG_LIMITED(LOG_INFO, "Client '%s' registered; its port is %s",
                            CodeText(clientID).c_str(), name->c_str());
        }
    } else {
        VNL_LOG_LIMITED(LOG_WARNING, "Client '%s' registered, but its port %s is not there (%s)",
                        CodeText(clientID).c_str(), name->c_str(),
                        vnl::ports::toString(found.status));
    }
    // The entry is stored with whatever port the lookup gave, even after a failure. SendToClient
    // and ForwardToClient return NoPort for a null or invalid one until the client registers
    // again.
    clients_[clientID] = std::move(found.port);
    return true;
}

void MessengerPorts::UnregisterClient(std::uint32_t clientID) {
    // The client's drop report goes with it, so a later registration under the same ID starts
    // counting afresh.
    missed_.erase(clientID);
    if (clients_.erase(clientID) > 0) {
        VNL_LOG_LIMITED(LOG_INFO, "Client '%s' unregistered", CodeText(clientID).c_str());
    }
}

std::vector<std::uint32_t> MessengerPorts::ClientIDs() const {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, port] : clients_) {
        ids.push_back(id);
    }
    return ids;
}

Status MessengerPorts::SendToClient(std::uint32_t clientID, std::uint32_t code,
                                    std::span<const std::uint8_t> payload) {
    const MessageInfo* info = DriverMessage(code, Program::Application);
    if (info == nullptr) {
        return Status::Refused;
    }
    const auto client = clients_.find(clientID);
    if (client == clients_.end() || client->second == nullptr || !client->second->isValid()) {
        return Status::NoPort;
    }
    // Waits up to the table's send timeout for this code and returns the port's status unchanged.
    return client->second->send(code, payload, info->sendTimeout);
}

Status MessengerPorts::ForwardToClient(std::uint32_t clientID, std::uint32_t code,
                                       std::span<const std::uint8_t> payload) {
    if (DriverMessage(code, Program::Application) == nullptr) {
        return Status::Refused;
    }
    const auto client = clients_.find(clientID);
    if (client == clients_.end() || client->second == nullptr || !client->second->isValid()) {
        return Status::NoPort;
    }
    // A zero timeout keeps a slow client from holding up the unit's data. A full queue gives
    // TimedOut, which is counted in a report created at that client's first miss.
    const Status status = client->second->send(code, payload, vnl::ports::Timeout::zero());
    if (status == Status::TimedOut) {
        auto& missed = missed_[clientID];
        if (!missed) {
            missed = std::make_unique<vnl::log::DropReport>(
                LOG_INFO, "client '" + CodeText(clientID) + "'", "message(s) of the unit's data");
        }
        missed->add(1, "it does not read them as fast as they come");
    }
    return status;
}

Status MessengerPorts::ForwardToEveryClient(std::uint32_t firstClientID, std::uint32_t code,
                                            std::span<const std::uint8_t> payload) {
    std::vector<std::uint32_t> order = ClientIDs();
    if (order.empty()) {
        return Status::NoPort;
    }
    if (const auto first = std::find(order.begin(), order.end(), firstClientID);
        first != order.end()) {
        // Rotating only up to first moves firstClientID to the front and keeps the others' order:
        // A, B, C with C first becomes C, A, B. An unregistered ID leaves the order as it is.
        std::rotate(order.begin(), first, first + 1);
    }
    Status result = Status::Ok;
    for (const std::uint32_t id : order) {
        const Status status = ForwardToClient(id, code, payload);
        // The first status that is not Ok is kept, and the remaining clients are still tried.
        if (result == Status::Ok) {
            result = status;
        }
    }
    return result;
}

Status MessengerPorts::ForwardToAgent(std::uint32_t code, std::span<const std::uint8_t> payload) {
    if (DriverMessage(code, Program::Agent) == nullptr) {
        return Status::Refused;
    }
    vnl::ports::RemotePort* agent = Agent();
    if (agent == nullptr) {
        return Status::NoPort;
    }
    // Like the client forwards, this does not wait. Timeouts are counted in agentMissed_, and a
    // vanished port turns the logged agent state to missing.
    const Status status = agent->send(code, payload, vnl::ports::Timeout::zero());
    if (status == Status::TimedOut) {
        agentMissed_.add(1, "it does not read them as fast as they come");
    } else if (status == Status::NoPort) {
        ReportAgent(AgentState::Missing, status);
    }
    return status;
}

Status MessengerPorts::SendToAgent(std::uint32_t code, std::span<const std::uint8_t> payload) {
    const MessageInfo* info = DriverMessage(code, Program::Agent);
    if (info == nullptr) {
        return Status::Refused;
    }
    vnl::ports::RemotePort* agent = Agent();
    if (agent == nullptr) {
        return Status::NoPort;
    }
    // Unlike ForwardToAgent, this waits up to the table's send timeout and does not count
    // timeouts.
    const Status status = agent->send(code, payload, info->sendTimeout);
    if (status == Status::NoPort) {
        ReportAgent(AgentState::Missing, status);
    }
    return status;
}

MessengerPorts::Reply MessengerPorts::RequestFromAgent(std::uint32_t code,
                                                       std::span<const std::uint8_t> payload) {
    const MessageInfo* info = DriverMessage(code, Program::Agent);
    // Only codes that the table marks as requests to the agent may wait for a reply.
    if (info == nullptr || !info->IsRequest()) {
        return {Status::Refused, {}};
    }
    vnl::ports::RemotePort* agent = Agent();
    if (agent == nullptr) {
        return {Status::NoPort, {}};
    }
    const auto now = clock_.now();
    // While the agent is silent and the last real try was less than kSilentAgentRetryInterval ago,
    // the request is not sent. It fails at once with NoReply, marked unanswered, and is still
    // counted.
    if (agentSilence_ && now - agentSilence_->lastTry < kSilentAgentRetryInterval) {
        NoteUnanswered(code, {});
        return {Status::NoReply, {}, true};
    }
    Reply reply = agent->request(code, payload, info->sendTimeout, info->replyTimeout);
    if (reply.status == Status::NoPort) {
        ReportAgent(AgentState::Missing, reply.status);
    }
    // A timed-out send or an unanswered reply starts or extends the silence. lastTry moves here
    // only when the silence already exists, because NoteUnanswered sets it when it creates the
    // record. The logged wait is the send timeout after a timed-out send, otherwise the reply
    // timeout.
    if (reply.unanswered || reply.status == Status::TimedOut) {
        if (agentSilence_) {
            agentSilence_->lastTry = now;
        }
        NoteUnanswered(code, std::chrono::duration_cast<std::chrono::milliseconds>(
                                 reply.status == Status::TimedOut ? info->sendTimeout
                                                                  : info->replyTimeout));
    } else if (reply.status == Status::Ok || reply.status == Status::NoReply) {
        // Ok, or NoReply without the unanswered mark, counts as an answer and ends any silence;
        // other statuses leave the silence as it is.
        NoteAnswered();
    }
    return reply;
}

void MessengerPorts::NoteUnanswered(std::uint32_t code, std::chrono::milliseconds waited) {
    const auto now = clock_.now();
    if (!agentSilence_) {
        // At the first miss all three times start at now, total starts at 1, and sinceLine starts
        // at 0 because the warning just written covers this miss.
        agentSilence_ = Silence{now, now, now, 0, 1};
        vnl::log::warning(
            "The background agent did not answer a request (%08x) within %lld ms: it has "
            "stopped answering. Until it answers again, one request a second goes to it and "
            "the others fail at once",
            code, static_cast<long long>(waited.count()));
        return;
    }
    ++agentSilence_->sinceLine;
    ++agentSilence_->total;
    // Later misses are counted and summarized at most once per kSilentAgentReportInterval.
    // sinceLine counts the misses since the last line, and total counts them since the silence
    // began.
    if (now - agentSilence_->lastLine < kSilentAgentReportInterval) {
        return;
    }
    const auto silent = std::chrono::duration_cast<std::chrono::seconds>(now - agentSilence_->since);
    vnl::log::warning(
        "The background agent has not answered for %lld s: %llu more request(s) unanswered "
        "(%llu in all)",
        static_cast<long long>(silent.count()),
        static_cast<unsigned long long>(agentSilence_->sinceLine),
        static_cast<unsigned long long>(agentSilence_->total));
    agentSilence_->lastLine = now;
    agentSilence_->sinceLine = 0;
}

void MessengerPorts::NoteAnswered() {
    if (!agentSilence_) {
        return;
    }
    const auto silent = std::chrono::duration_cast<std::chrono::milliseconds>(
        clock_.now() - agentSilence_->since);
    vnl::log::info(
        "The background agent answers again after %.1f s; %llu request(s) went unanswered",
        static_cast<double>(silent.count()) / 1000.0,
        static_cast<unsigned long long>(agentSilence_->total));
    // Clearing the record means the next miss writes the first-miss warning again and allows
    // requests through at once.
    agentSilence_.reset();
}

vnl::ports::RemotePort* MessengerPorts::Agent(bool force) {
    // A cached port that is still valid is used without a lookup.
    if (agent_ != nullptr && agent_->isValid()) {
        return agent_.get();
    }
    const auto now = clock_.now();
    // Without force, lookups are spaced by kAgentLookupInterval, and in between a missing agent
    // gives null at once.
    if (!force && lastAgentLookup_ && now - *lastAgentLookup_ < kAgentLookupInterval) {
        return nullptr;
    }
    lastAgentLookup_ = now;
    auto found = vnl::ports::RemotePort::lookup(agentName_);
    // The lookup's result replaces the cached port even when the lookup failed.
    agent_ = std::move(found.port);
    ReportAgent(found.status == Status::Ok ? AgentState::Reachable : AgentState::Missing,
                found.status);
    return agent_.get();
}

// Only changes are logged, so a missing agent costs one line, not one a second.
void MessengerPorts::ReportAgent(AgentState state, Status status) {
    if (state == agentState_) {
        return;
    }
    agentState_ = state;
    if (state == AgentState::Reachable) {
        vnl::log::info("Reached the background agent on port '%s'", agentName_.c_str());
    } else {
        vnl::log::info(
            "The background agent's port '%s' is not there (%s): requests to the agent fail "
            "until it runs",
            agentName_.c_str(), vnl::ports::toString(status));
    }
}
