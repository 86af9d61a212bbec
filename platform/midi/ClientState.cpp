/*
 * Keeps a client's ports and their connected sources under one mutex, and posts MIDI and
 * notifications to the client's executor. Each posted task holds a shared_ptr to the state, so it
 * may run after the client is gone. It checks closed_ under the lock and then calls copies of the
 * handlers with the lock released. running_ is held while they run, so close() waits for a handler
 * in progress.
 */
#include "platform/midi/ClientState.h"

#include "platform/runloop/Executor.h"

namespace vnl::midi {

ClientState::ClientState(runloop::Executor& executor) : executor_(executor) {}

Client::PortRef ClientState::addPort(std::string name, Client::ReadHandler handler) {
    std::lock_guard lock(mutex_);
    // Refs start at 1 and only grow, so a port ref is not handed out twice.
    Client::PortRef ref = nextPort_++;
    ports_.emplace(ref, Port{std::move(name), std::move(handler), {}});
    return ref;
}

bool ClientState::hasPort(Client::PortRef port) const {
    std::lock_guard lock(mutex_);
    return ports_.contains(port);
}

void ClientState::connect(Client::PortRef port, EndpointRef source) {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(port);
    if (it != ports_.end()) {
        it->second.sources.insert(source);
    }
}

// The source is erased from this port, and then every port is searched. The result tells whether
// any port still wants the source, and an unknown port gets the same answer.
bool ClientState::disconnect(Client::PortRef port, EndpointRef source) {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(port);
    if (it != ports_.end())
        it->second.sources.erase(source);
    for (const auto& [ref, p] : ports_) {
        if (p.sources.contains(source))
            return false;
    }
    return true;
}

std::set<EndpointRef> ClientState::connectedSources() const {
    std::lock_guard lock(mutex_);
    std::set<EndpointRef> all;
    for (const auto& [ref, p] : ports_)
        all.insert(p.sources.begin(), p.sources.end());
    return all;
}

void ClientState::forget(const std::set<EndpointRef>& sources) {
    std::lock_guard lock(mutex_);
    for (auto& [ref, p] : ports_) {
        for (EndpointRef s : sources)
            p.sources.erase(s);
    }
}

void ClientState::setNotificationHandler(Client::NotificationHandler handler) {
    std::lock_guard lock(mutex_);
    notificationHandler_ = std::move(handler);
}

void ClientState::deliver(EndpointRef source, PacketList packets) {
    executor_.post([self = shared_from_this(), source, packets = std::move(packets)] {
        std::lock_guard running(self->running_);
        std::vector<Client::ReadHandler> handlers;
        {
            std::lock_guard lock(self->mutex_);
            if (self->closed_)
                return;
            for (const auto& [ref, p] : self->ports_) {
                if (p.sources.contains(source) && p.handler)
                    handlers.push_back(p.handler);
            }
        }
        for (const auto& handler : handlers)
            handler(packets, source);
    });
}

void ClientState::notify(Notification notification) {
    executor_.post([self = shared_from_this(), notification = std::move(notification)] {
        std::lock_guard running(self->running_);
        Client::NotificationHandler handler;
        {
            std::lock_guard lock(self->mutex_);
            if (self->closed_)
                return;
            handler = self->notificationHandler_;
        }
        if (handler)
            handler(notification);
    });
}

void ClientState::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    // Taking running_ waits for a handler running on another thread. Inside a handler on the
    // executor the recursive lock is already held, so it returns at once.
    std::lock_guard finished(running_);
}

}  // namespace vnl::midi
