/*
 * Keeps each client's port, the sources it listens to and its ClientQueue, and hands MIDI and
 * notices to clients without waiting on any of them. Every push queues the message and flushes
 * that client's queue at once; whatever stays queued arms a single one-shot timer whose flushAll
 * offers every queue again and rearms while any still waits. After each flush, drops newly counted
 * by the queue are passed to a per-client log report. add, pushReceived and pushNotification end
 * by sweeping, so a client whose port turned invalid is forgotten without a goodbye.
 */
#include "platform/midi/server/ClientRegistry.h"

#include <vector>

#include "platform/log/Log.h"
#include "platform/midi/Protocol.h"

namespace vnl::midi {
std::uint32_t ClientRegistry::add(std::string name, std::unique_ptr<ports::RemotePort> port) {
    // A client saying hello again through a port of the same name loses its earlier entry, and
    // that entry's port, before anything else, so the old entry never counts against kMaxClients.
    std::erase_if(clients_,
                  [&](const auto& entry) { return entry.second.port->name() == port->name(); });
    // Sweeping before the size check frees the places still held by clients whose port went away.
    sweep();
    if (clients_.size() >= kMaxClients)
        return 0;
    // Ids only count up, so a removed client's id is never handed out again while the registry
    // lives.
    std::uint32_t id = nextId_++;
    VNL_LOG_LIMITED(LOG_DEBUG, "midi-server: client %u \"%s\" connected", id, name.c_str());
    clients_.emplace(id, Entry{std::move(name), std::move(port), {}, {}, 0, nullptr});
    return id;
}

void ClientRegistry::remove(std::uint32_t id) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return;
    VNL_LOG_LIMITED(LOG_DEBUG, "midi-server: client %u \"%s\" left", id, it->second.name.c_str());
    clients_.erase(it);
}

bool ClientRegistry::connect(std::uint32_t id, EndpointRef source) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return false;
    // A set, so connecting the same source twice is a no-op; the source itself is not checked
    // here.
    it->second.sources.insert(source);
    return true;
}

bool ClientRegistry::disconnect(std::uint32_t id, EndpointRef source) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return false;
    it->second.sources.erase(source);
    return true;
}

// The message is queued and the queue flushed with one clock reading, so its age starts at this
// push; a flush that leaves anything waiting arms the shared retry.
void ClientRegistry::push(std::uint32_t id, Entry& client, std::uint32_t code,
                          const ports::Bytes& payload, ClientQueue::Ages ages) {
    const auto now = clock_.now();
    client.queue.push(code, payload, now, ages);
    if (!client.queue.flush(*client.port, now))
        scheduleRetry();
    reportDrops(id, client);
}

void ClientRegistry::scheduleRetry() {
    // At most one retry timer is outstanding; flushAll clears the flag when it fires.
    if (retryPending_)
        return;
    retryPending_ = true;
    retryTimer_ = timers_.startOneShot(kRetryInterval, [this] { flushAll(); });
}

void ClientRegistry::flushAll() {
    // Cleared first so that the scheduleRetry at the end can arm a new timer.
    retryPending_ = false;
    bool waiting = false;
    const auto now = clock_.now();
    for (auto& [id, client] : clients_) {
        // flush is the left operand, so it runs for every client even after an earlier one was
        // found waiting.
        waiting = !client.queue.flush(*client.port, now) || waiting;
        reportDrops(id, client);
    }
    if (waiting)
        scheduleRetry();
}

// Only drops since the last report are added: with dropped() at 12 and 9 already reported, 3 are
// added and droppedReported becomes 12. The report object is made only at the first drop.
void ClientRegistry::reportDrops(std::uint32_t id, Entry& client) {
    if (client.queue.dropped() == client.droppedReported)
        return;
    const std::uint64_t dropped = client.queue.dropped() - client.droppedReported;
    client.droppedReported = client.queue.dropped();
    if (!client.drops) {
        client.drops = std::make_unique<log::DropReport>(
            LOG_INFO, "midi-server: client " + std::to_string(id) + " \"" + client.name + "\"",
            "MIDI message(s) for it");
    }
    client.drops->add(dropped,
                      "it does not read as fast as MIDI comes: too many or too old "
                      "(its queue holds " +
                          std::to_string(client.queue.size()) + ")");
}

std::size_t ClientRegistry::queuedFor(std::uint32_t id) const {
    auto it = clients_.find(id);
    return it == clients_.end() ? 0 : it->second.queue.size();
}

std::uint64_t ClientRegistry::droppedFor(std::uint32_t id) const {
    auto it = clients_.find(id);
    return it == clients_.end() ? 0 : it->second.queue.dropped();
}

// The payload is written only when a first listening client is found, then reused for the others;
// when nobody listens to the source nothing is serialized. Ages::Yes lets this MIDI age out of a
// slow client's queue.
void ClientRegistry::pushReceived(EndpointRef source, const PacketList& packets) {
    ports::Bytes payload;
    for (auto& [id, client] : clients_) {
        if (!client.sources.contains(source))
            continue;
        if (payload.empty()) {
            ByteWriter out;
            out.u32(source);
            protocol::writePackets(out, packets);
            payload = std::move(out).data();
        }
        push(id, client, protocol::kReceived, payload, ClientQueue::Ages::Yes);
    }
    // A send refused for good leaves the port invalid, so the sweep here forgets that client.
    sweep();
}

// Notices go to every client whatever sources it listens to, with Ages::No so they leave a queue
// only by being sent or by the queue's count and byte bounds.
void ClientRegistry::pushNotification(const Notification& notification) {
    ByteWriter out;
    protocol::writeNotification(out, notification);
    for (auto& [id, client] : clients_)
        push(id, client, protocol::kNotify, out.data(), ClientQueue::Ages::No);
    sweep();
}

void ClientRegistry::sweep() {
    // Ids are gathered first because remove erases from clients_, which would break the loop's
    // iteration.
    std::vector<std::uint32_t> gone;
    for (const auto& [id, client] : clients_) {
        if (!client.port->isValid())
            gone.push_back(id);
    }
    for (std::uint32_t id : gone)
        remove(id);
}

}  // namespace vnl::midi
