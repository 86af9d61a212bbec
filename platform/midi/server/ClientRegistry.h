#pragma once
// The clients of midi-server: each one's own port (through which MIDI and
// notices are pushed) and the sources it listens to. Lives on the server's
// executor, which never waits on a client: what a client's port does not take
// at once waits in that client's bounded queue (ClientQueue) and is offered
// again every kRetryInterval, so a slow or stuck client delays neither the
// others nor the drivers; MIDI that waited too long for a client is dropped
// for it. A client whose port has gone away is forgotten.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/midi/Notification.h"
#include "platform/midi/PacketList.h"
#include "platform/midi/server/ClientQueue.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/Timer.h"

namespace vnl::midi {

class ClientRegistry {
  public:
    static constexpr std::chrono::milliseconds kRetryInterval{5};

    ClientRegistry(runloop::Scheduler& timers, const runloop::Clock& clock)
        : timers_(timers), clock_(clock) {}

    // Clients served at once; a port handle (a descriptor) is held for each.
    static constexpr std::size_t kMaxClients = 256;

    // The new client's id (never reused), or 0 when kMaxClients are served.
    // A client that says hello again through the same port replaces its
    // earlier self, so one client never holds more than one handle.
    std::uint32_t add(std::string name, std::unique_ptr<ports::RemotePort> port);
    void remove(std::uint32_t id);
    bool contains(std::uint32_t id) const { return clients_.contains(id); }
    std::size_t size() const { return clients_.size(); }

    bool connect(std::uint32_t id, EndpointRef source);
    bool disconnect(std::uint32_t id, EndpointRef source);

    void pushReceived(EndpointRef source, const PacketList& packets);
    void pushNotification(const Notification& notification);
    // Forgets clients whose port has gone away without a goodbye.
    void sweep();

    // What waits for the client, and what was dropped for it so far.
    std::size_t queuedFor(std::uint32_t id) const;
    std::uint64_t droppedFor(std::uint32_t id) const;

  private:
    struct Entry {
        std::string name;
        std::unique_ptr<ports::RemotePort> port;
        std::set<EndpointRef> sources;
        ClientQueue queue;
        std::uint64_t droppedReported = 0;
        std::unique_ptr<log::DropReport> drops;  // made at the first drop
    };

    void push(std::uint32_t id, Entry& client, std::uint32_t code, const ports::Bytes& payload,
              ClientQueue::Ages ages);
    // Offers every client's queue to its port; keeps retrying while any waits.
    void flushAll();
    void scheduleRetry();
    void reportDrops(std::uint32_t id, Entry& client);

    runloop::Scheduler& timers_;
    const runloop::Clock& clock_;
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, Entry> clients_;
    runloop::Timer retryTimer_;
    bool retryPending_ = false;
};

}  // namespace vnl::midi
