/*
 * Routes between drivers, the setup and clients. A client send is checked against the setup and
 * posted to the owning driver on the I/O executor. MIDI a host reports received goes to each
 * client connected to that source, and every setup change is posted to every client. Hosts,
 * attached drivers and clients share one mutex.
 */
#include "platform/midi/LocalRouter.h"

#include <algorithm>

#include "platform/runloop/Executor.h"

namespace vnl::midi {

LocalRouter::LocalRouter(runloop::Executor& ioExecutor) : io_(ioExecutor) {
    // The listener captures this as a raw pointer; the setup is a member, so it goes with the
    // router.
    setup_.setListener([this](const Notification& n) { changed(n); });
}

DriverHost& LocalRouter::addDriver(std::string_view driverName) {
    std::lock_guard lock(mutex_);
    auto it = hosts_.find(driverName);
    if (it == hosts_.end()) {
        // The sink captures this as a raw pointer; the host lives in hosts_, so it is destroyed
        // with the router.
        auto sink = [this](EndpointRef source, const PacketList& packets) {
            received(source, packets);
        };
        // Each name gets one host, made on the first call. Later calls return the same object, and
        // std::map nodes do not move, so references stay valid.
        it = hosts_
                 .emplace(std::string(driverName),
                          std::make_unique<SetupHost>(setup_, std::string(driverName), io_, sink))
                 .first;
    }
    return *it->second;
}

void LocalRouter::setDriver(std::string_view driverName, Driver* driver) {
    std::lock_guard lock(mutex_);
    if (driver) {
        drivers_.insert_or_assign(std::string(driverName), driver);
    } else if (auto it = drivers_.find(driverName); it != drivers_.end()) {
        drivers_.erase(it);
    }
}

void LocalRouter::addClient(const std::shared_ptr<ClientState>& client) {
    std::lock_guard lock(mutex_);
    clients_.push_back(client);
}

void LocalRouter::removeClient(const ClientState* client) {
    std::lock_guard lock(mutex_);
    std::erase_if(clients_, [client](const auto& c) { return c.get() == client; });
}

Status LocalRouter::send(EndpointRef destination, const PacketList& packets) {
    if (packets.empty())
        return Status::InvalidArgument;
    auto endpoint = setup_.endpoint(destination);
    if (!endpoint || !endpoint->inSetup)
        return Status::NotFound;
    if (endpoint->kind != ObjectKind::Destination)
        return Status::WrongKind;
    {
        std::lock_guard lock(mutex_);
        if (!drivers_.contains(endpoint->driver))
            return Status::NotFound;
    }
    // The driver is looked up again on the I/O executor: it may have been
    // detached in between.
    io_.post([self = shared_from_this(), driver = endpoint->driver, destination, packets] {
        Driver* target = nullptr;
        {
            std::lock_guard lock(self->mutex_);
            auto it = self->drivers_.find(driver);
            if (it != self->drivers_.end())
                target = it->second;
        }
        if (target)
            target->send(packets, destination);
    });
    return Status::Ok;
}

void LocalRouter::received(EndpointRef source, const PacketList& packets) {
    std::lock_guard lock(mutex_);
    for (const auto& client : clients_) {
        // Each client's current connections are read under the router lock. Delivery itself is
        // only posted, so no handler runs inside this lock.
        if (client->connectedSources().contains(source))
            client->deliver(source, packets);
    }
}

void LocalRouter::changed(const Notification& notification) {
    std::lock_guard lock(mutex_);
    for (const auto& client : clients_)
        client->notify(notification);
}

}  // namespace vnl::midi
