#pragma once
// The in-process MIDI system for tests: the same setup, driver host and client
// behaviour as midi-server, without a daemon, a message port or a stored setup.
//
//   vnl::midi::LocalSystem system(executor);
//   auto& host = system.addDriver("TesselEthernetMIDIDriver");
//   std::unique_ptr<Driver> driver(NewTesselAmberEtherMIDIDriver(kDriverTypeId, &host));
//   system.setDriver("TesselEthernetMIDIDriver", driver.get());
//   driver->start(host.driverDevices());
//   auto client = system.openClient("test", executor);
//
// The system never calls the factory, start or stop itself: a test does, best
// on the I/O executor as midi-server would (tests that run no executor may
// call them on their own thread).
// Client sends reach the driver's send() on the driver I/O executor; MIDI the
// driver reports received reaches connected input ports on each client's
// executor; setup changes reach notification handlers there too.

#include <memory>
#include <string_view>

#include "platform/midi/Client.h"
#include "platform/midi/Driver.h"
#include "platform/midi/DriverHost.h"

namespace vnl::runloop {
class Executor;
}

namespace vnl::midi {

class LocalRouter;

class LocalSystem {
  public:
    // ioExecutor: the driver I/O executor every host hands out.
    explicit LocalSystem(runloop::Executor& ioExecutor);
    ~LocalSystem();
    LocalSystem(const LocalSystem&) = delete;
    LocalSystem& operator=(const LocalSystem&) = delete;

    // The host of the driver called `driverName` (made on first use; the same
    // object afterwards). Devices created through it belong to that driver.
    DriverHost& addDriver(std::string_view driverName);
    // Where sends to that driver's destinations go; nullptr detaches (sends
    // then fail with Status::NotFound). The driver must outlive its attachment.
    void setDriver(std::string_view driverName, Driver* driver);

    // A client of this system. Clients must not outlive the system.
    std::unique_ptr<Client> openClient(std::string_view name, runloop::Executor& executor);

  private:
    std::shared_ptr<LocalRouter> router_;
};

}  // namespace vnl::midi
