#pragma once
// A client of midi-server (made by Client::open). Requests travel on the
// server's port; MIDI and notifications come back on a port of this client's
// own, served by the client's executor. Every half second the client checks
// that its server is still there. When the server goes away,
// every device the client knew is reported removed and the next request
// finds (or, unless the client waits for servers, starts) a server again.
// Without a request, the client looks for a server for as long as it has
// none (ServerSearch) and joins the first that comes up, reporting each of
// its devices added. Its log says when it starts looking and when it joins.

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/midi/Client.h"
#include "platform/midi/ClientState.h"
#include "platform/midi/ServerSearch.h"
#include "platform/ports/LocalPort.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/Timer.h"

namespace vnl::midi {

class RemoteClient : public Client {
  public:
    static Result<std::unique_ptr<Client>> open(std::string_view name, runloop::Executor& executor,
                                                WithoutServer without);

    RemoteClient(std::string name, runloop::Executor& executor, WithoutServer without);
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
    // Every half second: a server that went away is let go, and a client
    // without one looks for one.
    void checkServer();
    // The search's attempt: Ok once joined (the devices then reported added).
    Status join();
    void serverGone();
    void announceDevices();

    const std::string name_;
    std::string portName_;
    runloop::Executor& executor_;
    // What a request does without a server.
    const ServerStart requestStart_;
    std::shared_ptr<ClientState> state_;
    std::unique_ptr<ports::LocalPort> port_;
    ServerSearch search_;
    runloop::Timer checkTimer_;
    runloop::Timer searchStart_;

    std::mutex mutex_;  // the connection and the devices known to the client
    Connection connection_;
    std::set<DeviceRef> knownDevices_;
};

}  // namespace vnl::midi
