/*
 * Mirrors each visible entity of the MIDI setup as one JACK client whose ports stand for its
 * endpoints. sync compares the wanted specs with the open clients, retires changed ones and starts
 * an attempt on the worker to join a server and open the missing ones; attemptDone, on the reply,
 * adopts what still matches. Blocking JACK work (joining, opening, closing, reconnecting) runs in
 * worker tasks. session_ counts servers joined or lost, so results from a server that went
 * meanwhile are discarded. Repeating timers poll clients for MIDI and shutdown, reread
 * connections, retry sync and look for jackd.
 */
#include "platform/midi/server/JackBridge.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/log/Log.h"
#include "platform/midi/server/JackMessages.h"
#include "platform/midi/server/JackServerFinder.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;

// JACK→driver latency is at most this on top of one JACK period.
constexpr auto kPollInterval = 1ms;
// PipeWire's JACK layer does not tell every new connection (one made as the
// other application's ports appear goes untold at times): the connections
// are read at this interval as well as when JACK tells of a change.
constexpr auto kConnectionsInterval = 250ms;
// Serves both the sync retry and the search for jackd.
constexpr auto kRetryInterval = 2s;
// Connections named in one line of the log; the rest are counted.
constexpr std::size_t kConnectionsPerLine = 4;

// Port names get the suffix and, only when the entity has more than one such endpoint, a number
// from 1: two sources named "Synth" give "Synth out 1" and "Synth out 2", a single one "Synth
// out".
std::vector<JackEntityClient::PortSpec> portsOf(const std::vector<EndpointInfo>& endpoints,
                                                const char* suffix) {
    std::vector<JackEntityClient::PortSpec> ports;
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        std::string name = endpoints[i].name + " " + suffix;
        if (endpoints.size() > 1)
            name += " " + std::to_string(i + 1);
        ports.push_back({endpoints[i].ref, std::move(name)});
    }
    return ports;
}

// Sources and destinations alike, so the connection memory keeps every endpoint still wanted in
// either direction.
std::set<EndpointRef> endpointsOf(const std::map<EntityRef, JackEntityClient::Spec>& specs) {
    std::set<EndpointRef> endpoints;
    for (const auto& [entity, spec] : specs) {
        for (const auto* ports : {&spec.sources, &spec.destinations}) {
            for (const auto& port : *ports)
                endpoints.insert(port.endpoint);
        }
    }
    return endpoints;
}

// "a" → "b", "c" → "d" and 3 more
std::string connectionList(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // With six pairs, four are named and " and 2 more" follows.
    std::string text;
    for (std::size_t i = 0; i < pairs.size() && i < kConnectionsPerLine; ++i) {
        if (i > 0)
            text += ", ";
        text += "\"" + pairs[i].first + "\" \u2192 \"" + pairs[i].second + "\"";
    }
    if (pairs.size() > kConnectionsPerLine)
        text += " and " + std::to_string(pairs.size() - kConnectionsPerLine) + " more";
    return text;
}

// "a", "b" and 3 more; "nothing" for none
std::string portList(const std::vector<std::string>& ports) {
    // Same shape as connectionList: six ports give four names and " and 2 more".
    if (ports.empty())
        return "nothing";
    std::string text;
    for (std::size_t i = 0; i < ports.size() && i < kConnectionsPerLine; ++i) {
        if (i > 0)
            text += ", ";
        text += "\"" + ports[i] + "\"";
    }
    if (ports.size() > kConnectionsPerLine)
        text += " and " + std::to_string(ports.size() - kConnectionsPerLine) + " more";
    return text;
}

}  // namespace

// Held through a shared_ptr by worker tasks; finder and joined are only read and written inside
// tasks posted to worker_.
struct JackBridge::WorkerSide {
    JackServerFinder finder;
    // The library whose server the open clients are on; none between servers.
    JackLibrary* joined = nullptr;
};

// What one startAttempt run found on the worker, carried back by value to attemptDone.
struct JackBridge::Attempt {
    // The server the attempt began with (session_).
    std::uint64_t session = 0;
    // Each entity with the client opened for it, in the order the specs were walked.
    std::vector<std::pair<EntityRef, std::unique_ptr<JackEntityClient>>> opened;
    // Set when this attempt joined a server: which, through which library.
    std::optional<JackLibrary::Server> joinedServer;
    std::string serverName;
    std::string library;
    std::string version;
    bool pipeWireToo = false;
    // What was tried before, or without a server, why none was joined.
    std::string notes;
    bool serverMissing = false;
    // The server joined gives way to jackd when jackd answers.
    bool yieldsToJackd = false;
    // The clients were opened on jackd to move there from PipeWire.
    bool movedToJackd = false;
};

JackBridge::JackBridge(runloop::Executor& executor, MidiSetup& setup, SendToDriver send)
    : executor_(executor),
      setup_(setup),
      send_(std::move(send)),
      workerSide_(std::make_shared<WorkerSide>()),
      worker_(executor) {}

JackBridge::~JackBridge() {
    // Timers are cancelled first so none fires into a bridge being destroyed; open clients are
    // then handed to the worker to close.
    pollTimer_.cancel();
    connectionsTimer_.cancel();
    retryTimer_.cancel();
    jackdTimer_.cancel();
    for (auto& [entity, client] : clients_)
        retire(std::move(client));
    clients_.clear();
}

// Private entities are skipped. A device with one visible entity names its client after the device
// alone; with several, each is "device entity": device "Box" with visible "A" and "B" gives "Box
// A" and "Box B". Sources become "out" ports, destinations "in" ports.
JackBridge::Specs JackBridge::wanted() const {
    Specs specs;
    for (const auto& device : setup_.snapshot()) {
        std::vector<const EntityInfo*> visible;
        for (const auto& entity : device.entities) {
            if (!entity.isPrivate)
                visible.push_back(&entity);
        }
        for (const EntityInfo* entity : visible) {
            std::string name = device.name;
            if (visible.size() > 1)
                name += " " + entity->name;
            specs.emplace(entity->ref,
                          JackEntityClient::Spec{std::move(name), portsOf(entity->sources, "out"),
                                                 portsOf(entity->destinations, "in")});
        }
    }
    return specs;
}

void JackBridge::retire(std::unique_ptr<JackEntityClient> client) {
    // Moved into a shared_ptr because the task holding it must be copyable; the reset in the
    // mutable task destroys the client, and so closes it, on the worker.
    std::shared_ptr<JackEntityClient> closing(std::move(client));
    worker_.post([closing](const JackWorker::Reply&) mutable { closing.reset(); });
}

void JackBridge::sync() {
    // Connections of endpoints no longer wanted are forgotten, and clients whose entity vanished
    // or whose spec changed are retired with their ports noted gone. Removals happen even while an
    // attempt runs; opening waits for it, and syncAgain_ makes attemptDone sync again.
    Specs want = wanted();
    connections_.keepOnly(endpointsOf(want));
    for (auto it = clients_.begin(); it != clients_.end();) {
        auto found = want.find(it->first);
        if (found != want.end() && found->second == it->second->spec()) {
            ++it;
            continue;
        }
        connections_.portsWent(it->second->endpoints());
        retire(std::move(it->second));
        it = clients_.erase(it);
    }
    if (attempting_) {
        syncAgain_ = true;
        return;
    }
    // What remains is only what has no client yet.
    std::erase_if(want, [&](const auto& entry) { return clients_.contains(entry.first); });
    // Nothing missing: timers follow the open clients and no retry is kept.
    if (want.empty()) {
        updateTimers(false);
        return;
    }
    startAttempt(std::move(want));
}

// Runs on the worker: the first spec goes through the finder (join, or joinJackd when moving),
// which records the library joined; later specs open directly on that library. A failed join or a
// server that stops answering ends the loop, and the clients opened so far still come back.
void JackBridge::startAttempt(Specs specs, bool toJackd) {
    attempting_ = true;
    // session_ as it was at the start; attemptDone compares it to spot a server lost meanwhile.
    worker_.post([side = workerSide_, specs = std::move(specs), session = session_, toJackd,
                  this](const JackWorker::Reply& reply) {
        auto attempt = std::make_shared<Attempt>();
        attempt->session = session;
        for (const auto& [entity, spec] : specs) {
            // Joins when no server is joined yet, or when moving to jackd and this attempt has not
            // got there yet, even if a server is joined.
            if (!side->joined || (toJackd && !attempt->movedToJackd)) {
                auto found = toJackd ? side->finder.joinJackd(spec) : side->finder.join(spec);
                attempt->notes = found.notes;
                attempt->serverMissing = found.serverMissing;
                if (!found.client)
                    break;
                side->joined = found.library;
                attempt->movedToJackd = toJackd;
                attempt->joinedServer = found.library->server();
                attempt->serverName = found.library->serverName();
                attempt->library = found.library->path();
                attempt->version = found.library->version();
                attempt->pipeWireToo = found.pipeWireToo;
                attempt->yieldsToJackd = side->finder.yieldsToJackd(found.library);
                attempt->opened.emplace_back(entity, std::move(found.client));
                continue;
            }
            bool serverMissing = false;
            auto client = JackEntityClient::open(*side->joined, spec, serverMissing);
            if (serverMissing) {
                // Forgetting the library makes the next attempt search for a server again.
                side->joined = nullptr;
                attempt->serverMissing = true;
                attempt->notes = "the JACK server joined before did not answer";
                break;
            }
            // A client that fails to open while the server answers leaves only that entity
            // missing; attemptDone then finds the set incomplete and keeps the retry timer on.
            if (client)
                attempt->opened.emplace_back(entity, std::move(client));
        }
        // The attempt is moved out of its shared_ptr when attemptDone runs.
        reply([this, attempt] { attemptDone(std::move(*attempt)); });
    });
}

void JackBridge::lookForJackd() {
    // Skipped while an attempt runs; the jackd timer asks again after kRetryInterval.
    if (!attempting_)
        startAttempt(wanted(), true);
}

void JackBridge::attemptDone(Attempt attempt) {
    attempting_ = false;
    // An attempt that joined began a server of its own; one that only opened on the joined library
    // is stale when session_ moved on, as serverGone does.
    if (!attempt.joinedServer && attempt.session != session_) {
        // Opened on a server that went away meanwhile.
        for (auto& [entity, client] : attempt.opened)
            retire(std::move(client));
        attempt.opened.clear();
    }
    // Every client still open on PipeWire is retired and its ports noted gone, so their
    // connections become pending and are made again on jackd.
    if (attempt.movedToJackd) {
        log::info(
            "JACK bridge: jackd answers now; the MIDI ports of midi-server move from PipeWire to "
            "jackd, which JACK applications started as usual reach");
        for (auto& [entity, client] : clients_) {
            connections_.portsWent(client->endpoints());
            retire(std::move(client));
        }
        clients_.clear();
    }
    if (attempt.joinedServer) {
        // A join starts a new session and clears what was said of a missing server, so a later
        // loss is logged again.
        ++session_;
        serverName_ = attempt.serverName;
        yieldsToJackd_ = attempt.yieldsToJackd;
        missingSaid_.reset();
        passJackMessages(true);
        logJoined(attempt);
    } else if (attempt.serverMissing && clients_.empty()) {
        logMissing(attempt.notes);
    } else {
        // JACK's messages are taken and discarded so they do not pile up for a later log.
        passJackMessages(false);
    }
    const Specs want = wanted();
    // Only clients whose entity is still wanted with the same spec and has no client yet are kept;
    // the rest are retired, which covers setup changes made while the attempt ran.
    for (auto& [entity, client] : attempt.opened) {
        auto found = want.find(entity);
        if (found == want.end() || !(found->second == client->spec()) ||
            clients_.contains(entity)) {
            retire(std::move(client));
            continue;
        }
        clients_.emplace(entity, std::move(client));
    }
    remakeConnections();
    // A sync asked for during the attempt runs now and handles the timers itself.
    if (std::exchange(syncAgain_, false)) {
        sync();
        return;
    }
    const bool complete = std::all_of(want.begin(), want.end(), [&](const auto& entry) {
        return clients_.contains(entry.first);
    });
    // An incomplete set keeps sync retrying every kRetryInterval.
    updateTimers(!complete);
}

void JackBridge::updateJackdTimer() {
    // Looking for jackd only makes sense while clients are open on a server that gives way to
    // jackd.
    if (!yieldsToJackd_ || clients_.empty()) {
        jackdTimer_.cancel();
    } else if (!jackdTimer_.active()) {
        jackdTimer_ = executor_.startRepeating(kRetryInterval, [this] { lookForJackd(); });
    }
}

// The notes of earlier tries appear only in the PipeWire line.
void JackBridge::logJoined(const Attempt& attempt) {
    const std::string tried = attempt.notes.empty() ? "" : " (" + attempt.notes + ")";
    if (*attempt.joinedServer == JackLibrary::Server::PipeWire) {
        log::info(
            "JACK bridge: joined PipeWire through the JACK library %s, version %s%s: JACK "
            "applications under PipeWire see the MIDI ports of midi-server",
            attempt.library.c_str(), attempt.version.c_str(), tried.c_str());
        return;
    }
    log::info(
        "JACK bridge: joined jackd through the JACK library %s, version %s: JACK applications "
        "see the MIDI ports of midi-server",
        attempt.library.c_str(), attempt.version.c_str());
    if (attempt.pipeWireToo) {
        log::info(
            "JACK bridge: PipeWire runs as well; the ports are on jackd, which JACK "
            "applications started as usual reach and which a user started on purpose "
            "(applications started with pw-jack reach PipeWire and do not see them)");
    }
}

void JackBridge::logMissing(const std::string& why) {
    // The reason is logged, with JACK's own messages, only when it differs from the last one said;
    // a repeated failure for the same reason stays quiet and its JACK messages are discarded.
    const bool changed = missingSaid_ != why;
    passJackMessages(changed);
    if (changed) {
        log::info(
            "JACK bridge: no JACK server is running (%s); applications cannot see the MIDI "
            "ports of midi-server until one starts",
            why.c_str());
    }
    missingSaid_ = why;
}

void JackBridge::updateTimers(bool retry) {
    updateJackdTimer();
    // The poll and connections timers start and stop together, keyed on the poll timer, and run
    // only while any client is open.
    if (clients_.empty()) {
        pollTimer_.cancel();
        connectionsTimer_.cancel();
    } else if (!pollTimer_.active()) {
        pollTimer_ = executor_.startRepeating(kPollInterval, [this] { poll(); });
        connectionsTimer_ = executor_.startRepeating(kConnectionsInterval, [this] {
            for (const auto& [entity, client] : clients_)
                readConnections(*client);
        });
    }
    if (!retry) {
        retryTimer_.cancel();
    } else if (!retryTimer_.active()) {
        retryTimer_ = executor_.startRepeating(kRetryInterval, [this] { sync(); });
    }
}

void JackBridge::passJackMessages(bool logThem) {
    // Messages are always taken, so those not logged now never reach a later log line.
    const auto said = JackMessages::take();
    if (!logThem) {
        return;
    }
    for (const auto& line : said.lines) {
        log::info("JACK: %s", line.c_str());
    }
    if (said.dropped > 0) {
        log::info("JACK: \u2026 %zu more lines", said.dropped);
    }
}

// The clients of the lost server are retired and their connections become pending, the worker
// forgets the joined library, and session_ moves on so attempts and remakes still in flight are
// ignored. The retry timer then looks for a server again.
void JackBridge::serverGone() {
    passJackMessages(true);
    for (auto& [entity, client] : clients_) {
        connections_.portsWent(client->endpoints());
        retire(std::move(client));
    }
    clients_.clear();
    worker_.post([side = workerSide_](const JackWorker::Reply&) { side->joined = nullptr; });
    ++session_;
    const std::size_t pending = connections_.pendingCount();
    if (pending > 0) {
        log::info(
            "JACK bridge: %s went away; the %zu connection(s) of the MIDI ports of midi-server "
            "are made again when it and the ports they lead to are back",
            serverName_.c_str(), pending);
    } else {
        log::info("JACK bridge: %s went away", serverName_.c_str());
    }
    serverName_.clear();
    yieldsToJackd_ = false;
    updateTimers(true);
}

void JackBridge::poll() {
    for (const auto& [entity, client] : clients_) {
        // serverGone empties clients_, so the loop must end at once.
        if (client->shutDown()) {
            serverGone();
            return;
        }
    }
    bool portsAppeared = false;
    for (const auto& [entity, client] : clients_) {
        if (client->takeConnectionsChanged())
            readConnections(*client);
        portsAppeared = client->takePortsAppeared() || portsAppeared;
    }
    if (portsAppeared)
        remakeConnections();
    // MIDI from every client is gathered per destination under one timestamp, so each destination
    // gets one send per poll.
    std::map<EndpointRef, PacketList> outgoing;
    const Timestamp stamp = now();
    for (const auto& [entity, client] : clients_) {
        client->drain([&](EndpointRef destination, std::span<const std::uint8_t> message) {
            outgoing[destination].add(stamp, message);
        });
    }
    for (auto& [destination, packets] : outgoing)
        send_(destination, std::move(packets));
}

void JackBridge::readConnections(JackEntityClient& client) {
    std::vector<std::pair<EndpointRef, std::vector<std::string>>> read;
    // All connections are read before shutDown is checked, so a server that stops during the reads
    // yields nothing.
    for (EndpointRef endpoint : client.endpoints())
        read.emplace_back(endpoint, client.connections(endpoint));
    if (client.shutDown())
        return;  // what a server shows as it goes is no connection the user undid
    for (const auto& [endpoint, ports] : read) {
        const auto before = connections_.live(endpoint);
        // setLive gives how many connections lie beyond what is remembered for that endpoint.
        const std::size_t beyond = connections_.setLive(endpoint, ports);
        const auto after = connections_.live(endpoint);
        // Logged only when the set of connected ports changed.
        if (after != before) {
            VNL_LOG_LIMITED(LOG_INFO, "JACK bridge: \"%s\" is connected to %s",
                            client.portName(endpoint).c_str(), portList(after).c_str());
        }
        if (beyond > 0) {
            VNL_LOG_LIMITED(LOG_INFO,
                            "JACK bridge: \"%s\" has %zu connection(s) more than the %zu "
                            "remembered; those are not made again after a restart of the server",
                            client.portName(endpoint).c_str(), beyond,
                            JackConnectionMemory::kMaxPerEndpoint);
        }
    }
}

void JackBridge::remakeConnections() {
    // One batch runs at a time; a call meanwhile sets remakeAgain_ so remadeDone starts another.
    if (remaking_) {
        remakeAgain_ = true;
        return;
    }
    std::vector<Remade> batch;
    for (const auto& [entity, client] : clients_) {
        for (EndpointRef endpoint : client->endpoints()) {
            // Only pending connections whose other port exists now join the batch; the rest stay
            // pending until ports appear.
            for (auto& port : connections_.pending(endpoint)) {
                if (client->portExists(port))
                    batch.push_back({client.get(), endpoint, std::move(port), {}, false});
            }
        }
    }
    if (batch.empty())
        return;
    remaking_ = true;
    // Connecting blocks, so it runs on the worker, which also reads each own port's name for the
    // log.
    worker_.post([this, session = session_,
                  batch = std::move(batch)](const JackWorker::Reply& reply) mutable {
        for (auto& remade : batch) {
            remade.made = remade.client->connect(remade.endpoint, remade.port);
            remade.ownPort = remade.client->portName(remade.endpoint);
        }
        reply([this, session, batch = std::move(batch)]() mutable {
            remadeDone(session, std::move(batch));
        });
    });
}

void JackBridge::remadeDone(std::uint64_t session, std::vector<Remade> batch) {
    remaking_ = false;
    // A session that moved on means that server is gone; the connections stay pending for the next
    // one, so no rerun is needed.
    if (session != session_) {
        remakeAgain_ = false;
        return;  // that server has gone: its clients are closed, the connections still pending
    }
    std::vector<std::pair<std::string, std::string>> made;
    for (const auto& remade : batch) {
        // A client retired while the batch ran is only compared by address here, never used.
        if (!isOpen(remade.client))
            continue;
        if (!remade.made) {
            VNL_LOG_LIMITED(LOG_INFO, "JACK bridge: cannot connect \"%s\" with \"%s\" again",
                            remade.ownPort.c_str(), remade.port.c_str());
            continue;
        }
        // Marks the connection made so it leaves the pending set.
        connections_.made(remade.endpoint, remade.port);
        made.emplace_back(remade.ownPort, remade.port);
    }
    if (!made.empty()) {
        log::info("JACK bridge: connected again as before: %s", connectionList(made).c_str());
    }
    if (std::exchange(remakeAgain_, false))
        remakeConnections();
}

bool JackBridge::isOpen(const JackEntityClient* client) const {
    // A linear search by address over the open clients.
    return std::any_of(clients_.begin(), clients_.end(),
                       [client](const auto& entry) { return entry.second.get() == client; });
}

void JackBridge::received(EndpointRef source, const PacketList& packets) {
    // Each packet goes to every client that has this source as a port.
    for (const auto& [entity, client] : clients_) {
        if (!client->hasSource(source))
            continue;
        for (const auto& packet : packets)
            client->push(source, packet.bytes);
    }
}

}  // namespace vnl::midi
