#pragma once
// The client side shared by both client backends: input ports, their
// connections, the notification handler, and delivery of MIDI and
// notifications on the client's executor. Safe to use from any thread; after
// close() returns no handler runs again (one already running on the executor
// is waited for, so the objects a handler uses may go once the client goes).
// A handler may close its own client.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/midi/Client.h"

namespace vnl::midi {

class ClientState : public std::enable_shared_from_this<ClientState> {
  public:
    explicit ClientState(runloop::Executor& executor);

    Client::PortRef addPort(std::string name, Client::ReadHandler handler);
    bool hasPort(Client::PortRef port) const;
    void connect(Client::PortRef port, EndpointRef source);
    // True when no port is connected to the source any more.
    bool disconnect(Client::PortRef port, EndpointRef source);
    // Every source that some port is connected to.
    std::set<EndpointRef> connectedSources() const;
    // Drops every connection to the sources (their device went away).
    void forget(const std::set<EndpointRef>& sources);

    void setNotificationHandler(Client::NotificationHandler handler);

    // Post to the executor: the handlers of the ports connected to the source,
    // and the notification handler.
    void deliver(EndpointRef source, PacketList packets);
    void notify(Notification notification);

    void close();

  private:
    struct Port {
        std::string name;
        Client::ReadHandler handler;
        std::set<EndpointRef> sources;
    };

    runloop::Executor& executor_;
    mutable std::mutex mutex_;
    // Held while handlers run; recursive for a handler that closes its client.
    std::recursive_mutex running_;
    bool closed_ = false;
    Client::PortRef nextPort_ = 1;
    std::map<Client::PortRef, Port> ports_;
    Client::NotificationHandler notificationHandler_;
};

}  // namespace vnl::midi
