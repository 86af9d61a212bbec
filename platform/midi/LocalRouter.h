#pragma once
// The heart of the in-process backend (LocalSystem): the setup, one host per
// driver, the attached drivers and the open clients, and the routes between
// them.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi/ClientState.h"
#include "platform/midi/Driver.h"
#include "platform/midi/MidiSetup.h"
#include "platform/midi/SetupHost.h"

namespace vnl::midi {

class LocalRouter : public std::enable_shared_from_this<LocalRouter> {
  public:
    explicit LocalRouter(runloop::Executor& ioExecutor);

    MidiSetup& setup() { return setup_; }
    DriverHost& addDriver(std::string_view driverName);
    void setDriver(std::string_view driverName, Driver* driver);

    void addClient(const std::shared_ptr<ClientState>& client);
    void removeClient(const ClientState* client);

    // A client's send: checked here, handed to the driver on the I/O executor.
    Status send(EndpointRef destination, const PacketList& packets);

  private:
    void received(EndpointRef source, const PacketList& packets);
    void changed(const Notification& notification);

    runloop::Executor& io_;
    MidiSetup setup_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<SetupHost>, std::less<>> hosts_;
    std::map<std::string, Driver*, std::less<>> drivers_;
    std::vector<std::shared_ptr<ClientState>> clients_;
};

}  // namespace vnl::midi
