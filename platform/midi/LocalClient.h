/*
 * Declares the in-process client, which holds the router shared with its system and a ClientState
 * shared with the router.
 */
#pragma once
// A client of the in-process backend (made by LocalSystem::openClient).

#include <memory>

#include "platform/midi/Client.h"
#include "platform/midi/ClientState.h"
#include "platform/midi/LocalRouter.h"

namespace vnl::midi {

class LocalClient : public Client {
  public:
    LocalClient(std::shared_ptr<LocalRouter> router, runloop::Executor& executor);
    ~LocalClient() override;

    Result<std::vector<DeviceInfo>> devices() override;
    Result<PortRef> createInputPort(std::string_view name, ReadHandler handler) override;
    Status connectSource(PortRef port, EndpointRef source) override;
    Status disconnectSource(PortRef port, EndpointRef source) override;
    Status send(EndpointRef destination, const PacketList& packets) override;
    void setNotificationHandler(NotificationHandler handler) override;

  private:
    Status checkSource(PortRef port, EndpointRef source);

    std::shared_ptr<LocalRouter> router_;
    // Shared rather than owned outright, because the router's client list and tasks posted to the
    // executor keep it alive after this client is destroyed.
    std::shared_ptr<ClientState> state_;
};

}  // namespace vnl::midi
