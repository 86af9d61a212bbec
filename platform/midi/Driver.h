#pragma once
// The MIDI driver plug-in interface.
//
// A driver plug-in is a shared object in the drivers folder
// ($XDG_DATA_HOME/vnl/MIDI Drivers/). It exports two C symbols:
//
//   extern "C" const vnl::midi::DriverPluginInfo VNLMIDIDriverPluginInfo =
//       {vnl::midi::kDriverInterfaceVersion, "NewTesselAmberEtherMIDIDriver"};
//   extern "C" vnl::midi::Driver* NewTesselAmberEtherMIDIDriver(const char* driverTypeId,
//                                                             vnl::midi::DriverHost* host);
//
// The server reads the info record, looks the factory function up by the name
// it gives and calls it with kDriverTypeId and the host services for this
// driver. A factory that does not know the type id returns nullptr. The
// returned object is made with std::make_unique<...>().release(); the server
// takes it back into a std::unique_ptr<Driver> and destroys it through the
// virtual destructor before the plug-in is unloaded.
//
// Threads: the factory, start, stop, send and the destructor are all called on
// the driver I/O executor (DriverHost::ioExecutor), so a driver that keeps its
// timers and sockets there needs no locks of its own. The host services may be
// called from any thread.
//
// Linking: midi-server exports its symbols, so a plug-in whose copies of the
// platform layers (vnl::*, asio::*) stay visible binds to the server's copies
// and shares their globals. A plug-in that hides them (a version script with
// "local: *" only) runs private copies on the server's executor; that works,
// except that Executor::isCurrentThread() then answers false on the loop
// thread and dispatch() always posts, and its log lines name the program
// "vnl".

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/midi/PacketList.h"
#include "platform/midi/Types.h"

namespace vnl::midi {

class DriverHost;

// The one driver type id of this system's MIDI server.
inline constexpr char kDriverTypeId[] = "62C4645F-7138-4777-AE6F-7464ADC22FD9";
inline bool isDriverTypeId(const char* id) {
    return id != nullptr && std::strcmp(id, kDriverTypeId) == 0;
}

// Changes whenever the layout of Driver or DriverHost changes; the server
// refuses plug-ins built for another version.
inline constexpr std::uint32_t kDriverInterfaceVersion = 1;

// Exported by every plug-in under the name VNLMIDIDriverPluginInfo.
struct DriverPluginInfo {
    std::uint32_t interfaceVersion;
    const char* factoryName;
};
inline constexpr char kDriverPluginInfoSymbol[] = "VNLMIDIDriverPluginInfo";

class Driver;
using DriverFactory = Driver* (*)(const char* driverTypeId, DriverHost* host);

class Driver {
  public:
    virtual ~Driver() = default;

    // devices: the driver's own devices already in the MIDI setup (from an
    // earlier run), as DriverHost::driverDevices() gives them. 0 = started.
    virtual int start(const std::vector<DeviceRef>& devices) = 0;
    // Called before the server quits or unloads the driver. 0 = stopped.
    virtual int stop() = 0;
    // MIDI that a client (or the JACK bridge) sent to one of this driver's
    // destinations. The result is the driver's own; the server ignores it.
    virtual int send(const PacketList& packets, EndpointRef destination) = 0;
};

}  // namespace vnl::midi
