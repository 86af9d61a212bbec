/*
 * Implements the MIDI client that talks to a separate server process over message ports. open()
 * first creates the client's own LocalPort, whose handler takes MIDI and notices, and then
 * connects. Every request goes through request(), which holds mutex_, connects when needed and
 * puts first the id the server gave in its hello reply. A repeating check and a ServerSearch
 * reconnect after the server vanishes. knownDevices_ is fed by device lists and notices, so
 * serverGone() can report each of those devices removed.
 */
#include "platform/midi/RemoteClient.h"

#include <unistd.h>

#include <atomic>

#include "platform/log/Log.h"
#include "platform/midi/Protocol.h"
#include "platform/midi/ServerControl.h"
#include "platform/runloop/Executor.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;

// Both the hello in connectLocked and every request use these: 500 ms for the send and 1 s for the
// reply.
constexpr ports::Timeout kSendTimeout = 500ms;
constexpr ports::Timeout kReplyTimeout = 1s;
constexpr auto kCheckInterval = 500ms;

// The process id and a per-process counter keep port names apart across processes and across
// clients of one process: the second client of process 4321 listens on vnl_midi_client_4321_2. The
// counter is atomic, so clients opened on different threads still get distinct numbers.
std::string newPortName() {
    static std::atomic<unsigned> counter{0};
    return "vnl_midi_client_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// A missing server port is NoServer, both kinds of timeout are Timeout, and an oversized message
// is InvalidArgument; anything else, including unlisted values, is Failed.
Status fromPorts(ports::Status status) {
    switch (status) {
        case ports::Status::Ok:
            return Status::Ok;
        case ports::Status::NoPort:
            return Status::NoServer;
        case ports::Status::TimedOut:
        case ports::Status::NoReply:
            return Status::Timeout;
        case ports::Status::TooLarge:
            return Status::InvalidArgument;
        default:
            return Status::Failed;
    }
}

}  // namespace

Result<std::unique_ptr<Client>> Client::open(std::string_view name, runloop::Executor& executor,
                                             WithoutServer without) {
    return RemoteClient::open(name, executor, without);
}

Result<std::unique_ptr<Client>> RemoteClient::open(std::string_view name,
                                                   runloop::Executor& executor,
                                                   WithoutServer without) {
    // The port must exist before connecting, because the hello sends portName_ so the server knows
    // where to deliver MIDI and notices.
    auto client = std::make_unique<RemoteClient>(std::string(name), executor, without);
    if (Status s = client->listen(); s != Status::Ok)
        return s;
    Status connected = Status::Ok;
    {
        std::lock_guard lock(client->mutex_);
        // connectLocked runs here with its default argument, WhenNone.
        connected = client->connectLocked();
    }
    // With Fail the client is dropped here, before any timer is started on the executor.
    if (connected != Status::Ok && without == WithoutServer::Fail)
        return connected;
    // The raw pointer in both callbacks relies on the destructor cancelling the timers first.
    RemoteClient* self = client.get();
    client->checkTimer_ = executor.startRepeating(kCheckInterval, [self] { self->checkServer(); });
    if (connected != Status::Ok) {
        log::info("MIDI client \"%s\": no MIDI server answers; it joins the first that does",
                  client->name_.c_str());
        // A zero-delay one-shot makes the search begin on the executor, as ServerSearch::start
        // expects.
        client->searchStart_ = executor.startOneShot(runloop::Executor::Duration::zero(),
                                                     [self] { self->search_.start(); });
    }
    return std::unique_ptr<Client>(std::move(client));
}

RemoteClient::RemoteClient(std::string name, runloop::Executor& executor, WithoutServer without)
    : name_(std::move(name)),
      executor_(executor),
      requestStart_(without == WithoutServer::Wait ? ServerStart::Never : ServerStart::WhenNone),
      state_(std::make_shared<ClientState>(executor)),
      search_(executor, [this] { return join(); }) {}

// Timers and the search are stopped first, so no callback that captured this runs while members
// are going away.
RemoteClient::~RemoteClient() {
    checkTimer_.cancel();
    searchStart_.cancel();
    search_.close();
    state_->close();
    {
        std::lock_guard lock(mutex_);
        if (connection_.server) {
            auto bye = ByteWriter().u32(connection_.id).data();
            // The goodbye names this client's id and gets only 100 ms.
            connection_.server->send(protocol::kGoodbye, bye, 100ms);
        }
    }
    // The port is destroyed here rather than during member destruction, where mutex_ and
    // knownDevices_, which handle() uses and which are declared after it, would be destroyed
    // before it.
    port_.reset();
}

Status RemoteClient::listen() {
    portName_ = newPortName();
    auto created = ports::LocalPort::create(
        portName_, executor_, [this](std::uint32_t code, std::span<const std::uint8_t> payload) {
            return handle(code, payload);
        });
    if (created.status != ports::Status::Ok) {
        log::error("MIDI client \"%s\": cannot open its port %s (%s)", name_.c_str(),
                   portName_.c_str(), ports::toString(created.status));
        return Status::Failed;
    }
    port_ = std::move(created.port);
    return Status::Ok;
}

// A connection whose port is no longer valid is dropped through serverGone, which reports its
// devices removed, and then the server is looked up anew.
Status RemoteClient::connectLocked(ServerStart start) {
    if (connection_.server) {
        if (connection_.server->isValid())
            return Status::Ok;
        serverGone();
    }
    auto lookup = ports::RemotePort::lookup(kServerPortName);
    // Only a missing port may lead to starting a server, and after a start the lookup is repeated
    // once; any other lookup failure is NoServer.
    if (lookup.status == ports::Status::NoPort) {
        if (start == ServerStart::Never || ServerControl::start() != Status::Ok)
            return Status::NoServer;
        lookup = ports::RemotePort::lookup(kServerPortName);
    }
    if (lookup.status != ports::Status::Ok)
        return Status::NoServer;
    auto hello = ByteWriter().text(portName_).text(name_).data();
    auto reply = lookup.port->request(protocol::kHello, hello, kSendTimeout, kReplyTimeout);
    if (reply.status != ports::Status::Ok)
        return fromPorts(reply.status);
    ByteReader in(reply.bytes);
    std::uint32_t id = in.u32();
    // The reply must be exactly one nonzero u32: leftover bytes or an id of 0 leave connection_
    // unchanged.
    if (!in.done() || id == 0) {
        VNL_LOG_LIMITED(LOG_ERR, "MIDI client \"%s\": malformed answer from the MIDI server",
                        name_.c_str());
        return Status::Failed;
    }
    connection_ = {std::move(lookup.port), id};
    return Status::Ok;
}

Result<ports::Bytes> RemoteClient::request(std::uint32_t code, const ports::Bytes& tail) {
    // mutex_ stays held for the whole round trip, so requests run one at a time and connection_
    // cannot change between connecting and sending.
    std::lock_guard lock(mutex_);
    if (Status s = connectLocked(requestStart_); s != Status::Ok)
        return s;
    auto payload = ByteWriter().u32(connection_.id).bytes(tail).data();
    auto reply = connection_.server->request(code, payload, kSendTimeout, kReplyTimeout);
    if (reply.status != ports::Status::Ok)
        return fromPorts(reply.status);
    return std::move(reply.bytes);
}

Status RemoteClient::statusRequest(std::uint32_t code, const ports::Bytes& tail) {
    auto reply = request(code, tail);
    if (!reply)
        return reply.status();
    // A transport failure keeps its own status; otherwise the reply body is decoded as the
    // server's Status.
    return protocol::readStatus(reply.value());
}

Result<std::vector<DeviceInfo>> RemoteClient::devices() {
    auto reply = request(protocol::kDevices, {});
    if (!reply)
        return reply.status();
    ByteReader in(reply.value());
    auto devices = protocol::readDevices(in);
    if (!devices || !in.done()) {
        VNL_LOG_LIMITED(LOG_ERR, "MIDI client \"%s\": malformed device list from the MIDI server",
                        name_.c_str());
        return Status::Failed;
    }
    // Listed devices are remembered so serverGone can report them removed; this only adds, and
    // removals come from notices.
    std::lock_guard lock(mutex_);
    for (const auto& d : *devices)
        knownDevices_.insert(d.ref);
    return std::move(*devices);
}

Result<Client::PortRef> RemoteClient::createInputPort(std::string_view name, ReadHandler handler) {
    if (!handler)
        return Status::InvalidArgument;
    return state_->addPort(std::string(name), std::move(handler));
}

Status RemoteClient::connectSource(PortRef port, EndpointRef source) {
    if (!state_->hasPort(port))
        return Status::NotFound;
    // The source is recorded locally only after the server accepts it, so a failed request leaves
    // no entry.
    Status s = statusRequest(protocol::kConnect, ByteWriter().u32(source).data());
    if (s == Status::Ok)
        state_->connect(port, source);
    return s;
}

Status RemoteClient::disconnectSource(PortRef port, EndpointRef source) {
    if (!state_->hasPort(port))
        return Status::NotFound;
    if (!state_->disconnect(port, source))
        return Status::Ok;  // another port still listens
    // Reached only when no other port of this client listens to the source.
    return statusRequest(protocol::kDisconnect, ByteWriter().u32(source).data());
}

Status RemoteClient::send(EndpointRef destination, const PacketList& packets) {
    // An empty list is refused without contacting the server.
    if (packets.empty())
        return Status::InvalidArgument;
    ByteWriter tail;
    tail.u32(destination);
    protocol::writePackets(tail, packets);
    return statusRequest(protocol::kSend, tail.data());
}

void RemoteClient::setNotificationHandler(NotificationHandler handler) {
    state_->setNotificationHandler(std::move(handler));
}

// Every path returns nullopt, so the server never gets a reply body.
std::optional<ports::Bytes> RemoteClient::handle(std::uint32_t code,
                                                 std::span<const std::uint8_t> payload) {
    ByteReader in(payload);
    if (code == protocol::kReceived) {
        // kReceived carries the source endpoint and then packets, and the payload must be used up
        // exactly.
        EndpointRef source = in.u32();
        auto packets = protocol::readPackets(in);
        if (!packets || !in.done()) {
            VNL_LOG_LIMITED(LOG_ERR, "MIDI client \"%s\": dropped malformed MIDI from the server",
                            name_.c_str());
            return std::nullopt;
        }
        state_->deliver(source, std::move(*packets));
    } else if (code == protocol::kNotify) {
        auto n = protocol::readNotification(in);
        if (!n) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "MIDI client \"%s\": dropped a malformed notice from the server",
                            name_.c_str());
            return std::nullopt;
        }
        {
            // knownDevices_ follows the notices before the handler sees them, so a device added
            // here is reported removed if the server disappears.
            std::lock_guard lock(mutex_);
            if (n->kind == Notification::Kind::DeviceAdded)
                knownDevices_.insert(n->device);
            if (n->kind == Notification::Kind::DeviceRemoved)
                knownDevices_.erase(n->device);
        }
        state_->notify(std::move(*n));
    } else {
        VNL_LOG_LIMITED(LOG_ERR,
                        "MIDI client \"%s\": dropped a message with the unknown code 0x%08x",
                        name_.c_str(), code);
    }
    return std::nullopt;
}

// mutex_ is released before search_.start(): a look calls join() while holding the search's lock,
// and join() takes mutex_, so starting with mutex_ held would take the two locks in the opposite
// order.
void RemoteClient::checkServer() {
    {
        std::lock_guard lock(mutex_);
        if (connection_.server && !connection_.server->isValid())
            serverGone();
        if (connection_.server)
            return;
    }
    search_.start();
}

Status RemoteClient::join() {
    {
        std::lock_guard lock(mutex_);
        // A request may have found a server meanwhile: that one is kept.
        const bool joinedAlready = connection_.server && connection_.server->isValid();
        // Never: the search joins only servers that are already up. When joinedAlready is set, Ok
        // returns without the log line or the announcement.
        if (Status s = connectLocked(ServerStart::Never); s != Status::Ok || joinedAlready)
            return s;
    }
    log::info("MIDI client \"%s\": joined the MIDI server", name_.c_str());
    // Runs after mutex_ is released, because devices() takes it through request().
    announceDevices();
    return Status::Ok;
}

// Every device of the server just joined, reported added: to the client the
// devices that went with the old server have come back.
void RemoteClient::announceDevices() {
    auto listed = devices();
    if (!listed)
        return;
    for (const DeviceInfo& device : listed.value()) {
        state_->notify({Notification::Kind::DeviceAdded, device.ref, device.ref, {}});
    }
}

// Runs with mutex_ held, called from connectLocked and checkServer.
void RemoteClient::serverGone() {
    log::info("MIDI client \"%s\": the MIDI server went away; it joins the next that starts",
              name_.c_str());
    // An empty connection_ makes the next request or check connect again.
    connection_ = {};
    for (DeviceRef device : knownDevices_) {
        state_->notify({Notification::Kind::DeviceRemoved, device, device, {}});
    }
    knownDevices_.clear();
    state_->forget(state_->connectedSources());
}

}  // namespace vnl::midi
