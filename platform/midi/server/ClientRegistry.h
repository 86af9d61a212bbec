#pragma once
// The clients of midi-server: each one's own port (through which MIDI and
// notices are pushed) and the sources it listens to. Lives on the server's
// executor. A client whose port has gone away is forgotten.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/midi/Notification.h"
#include "platform/midi/PacketList.h"
#include "platform/ports/RemotePort.h"

namespace vnl::midi {

class ClientRegistry {
  public:
    // The new client's id (never 0, never reused).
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

  private:
    struct Entry {
        std::string name;
        std::unique_ptr<ports::RemotePort> port;
        std::set<EndpointRef> sources;
        bool warnedFull = false;
    };

    void push(std::uint32_t id, Entry& client, std::uint32_t code, const ports::Bytes& payload);

    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, Entry> clients_;
};

}  // namespace vnl::midi
