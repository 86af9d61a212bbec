#pragma once
// A client of midi-server (made by Client::open). Requests travel on the
// server's port; MIDI and notifications come back on a port of this client's
// own, served by the client's executor. When the server goes away, every
// device the client knew is reported removed and the next request finds (or
// starts) a server again. Without a request, the client looks for a server
// every half second and joins one that came back by itself, reporting each
// of its devices added.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/midi/Client.h"
#include "platform/midi/ClientState.h"
#include "platform/ports/LocalPort.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/Timer.h"

namespace vnl::midi {

class RemoteClient : public Client {
  public:
    static Result<std::unique_ptr<Client>> open(std::string_view name, runloop::Executor& executor);

    RemoteClient(std::string name, runloop::Executor& executor);
    ~RemoteClient() override;

    Result<std::vector<DeviceInfo>> devices() override;
    Result<PortRef> createInputPort(std::string_view name, ReadHandler handler) override;
    Status connectSource(PortRef port, EndpointRef source) override;
    Status disconnectSource(PortRef port, EndpointRef source) override;
    Status send(EndpointRef destination, const PacketList& packets) override;
    void setNotificationHandler(NotificationHandler handler) override;

  private:
    struct Connection {
        std::unique_ptr<ports::RemotePort> server;
        std::uint32_t id = 0;
    };

    enum class ServerStart { WhenNone, Never };

    Status listen();
    // The live connection to the server, made (and the server started, unless
    // told never to) when there is none. Called with mutex_ held.
    Status connectLocked(ServerStart start = ServerStart::WhenNone);
    Result<ports::Bytes> request(std::uint32_t code, const ports::Bytes& payload);
    Status statusRequest(std::uint32_t code, const ports::Bytes& payload);
    std::optional<ports::Bytes> handle(std::uint32_t code, std::span<const std::uint8_t> payload);
    void watchServer();
    void serverGone();
    void announceDevices();

    const std::string name_;
    std::string portName_;
    runloop::Executor& executor_;
    std::shared_ptr<ClientState> state_;
    std::unique_ptr<ports::LocalPort> port_;
    runloop::Timer watchTimer_;

    std::mutex mutex_;  // the connection and the devices known to the client
    Connection connection_;
    std::set<DeviceRef> knownDevices_;
};

}  // namespace vnl::midi
