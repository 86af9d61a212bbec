/*
 * Implements Client over a LocalRouter. Setup queries and sends go to the router, while ports,
 * connections and handlers live in a ClientState that is registered with the router at
 * construction.
 */
#include "platform/midi/LocalClient.h"

namespace vnl::midi {

LocalClient::LocalClient(std::shared_ptr<LocalRouter> router, runloop::Executor& executor)
    : router_(std::move(router)), state_(std::make_shared<ClientState>(executor)) {
    router_->addClient(state_);
}

// The state is closed first so that no handler runs again, and only then removed from the router.
// Tasks still pending hold the state and find it closed.
LocalClient::~LocalClient() {
    state_->close();
    router_->removeClient(state_.get());
}

Result<std::vector<DeviceInfo>> LocalClient::devices() {
    return router_->setup().snapshot();
}

Result<Client::PortRef> LocalClient::createInputPort(std::string_view name, ReadHandler handler) {
    if (!handler)
        return Status::InvalidArgument;
    return state_->addPort(std::string(name), std::move(handler));
}

// A source counts only while it is in the setup, so a removed endpoint gives NotFound rather than
// WrongKind.
Status LocalClient::checkSource(PortRef port, EndpointRef source) {
    if (!state_->hasPort(port))
        return Status::NotFound;
    auto endpoint = router_->setup().endpoint(source);
    if (!endpoint || !endpoint->inSetup)
        return Status::NotFound;
    if (endpoint->kind != ObjectKind::Source)
        return Status::WrongKind;
    return Status::Ok;
}

Status LocalClient::connectSource(PortRef port, EndpointRef source) {
    if (Status s = checkSource(port, source); s != Status::Ok)
        return s;
    state_->connect(port, source);
    return Status::Ok;
}

// Unlike connecting, this does not check the source: disconnecting an unknown or removed source
// succeeds when the port exists.
Status LocalClient::disconnectSource(PortRef port, EndpointRef source) {
    if (!state_->hasPort(port))
        return Status::NotFound;
    state_->disconnect(port, source);
    return Status::Ok;
}

Status LocalClient::send(EndpointRef destination, const PacketList& packets) {
    return router_->send(destination, packets);
}

void LocalClient::setNotificationHandler(NotificationHandler handler) {
    state_->setNotificationHandler(std::move(handler));
}

}  // namespace vnl::midi
