#pragma once
// A MIDI client: finds devices, entities and endpoints of the MIDI setup,
// receives MIDI from sources through input ports, sends MIDI to destinations
// and hears about changes of the setup.
//
// Client::open gives a client of midi-server; LocalSystem::openClient (the
// in-process backend) gives one with the same behaviour for tests.
//
// Methods may be called from any thread; a request to the server waits for
// its answer (at most a second) and never runs the executor meanwhile. Read
// and notification handlers run on the executor given at open. Unknown or
// removed references give an error Status, never a crash.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/midi/DeviceInfo.h"
#include "platform/midi/Notification.h"
#include "platform/midi/PacketList.h"
#include "platform/midi/Result.h"
#include "platform/midi/Types.h"

namespace vnl::runloop {
class Executor;
}

namespace vnl::midi {

class Client {
  public:
    using PortRef = std::uint32_t;
    using ReadHandler = std::function<void(const PacketList& packets, EndpointRef source)>;
    using NotificationHandler = std::function<void(const Notification& notification)>;

    // What open() does when no server runs and none can be started.
    enum class WithoutServer {
        Fail,  // Status::NoServer
        // The client is made all the same and joins the first server that
        // comes up, reporting each of its devices added; its requests never
        // start a server.
        Wait,
    };

    // A client of midi-server. When no server runs, one is started (see
    // ServerControl.h for where the program is found) and awaited for at most
    // 2 s; when that fails, as `without` says.
    static Result<std::unique_ptr<Client>> open(std::string_view name, runloop::Executor& executor,
                                                WithoutServer without = WithoutServer::Fail);

    virtual ~Client() = default;

    // Every device of the MIDI setup, in the order they were added.
    virtual Result<std::vector<DeviceInfo>> devices() = 0;
    // The first device named exactly `name` (Status::NotFound when none).
    Result<DeviceInfo> findDevice(std::string_view name);

    // An input port whose handler gets the MIDI of every source it is
    // connected to, on the client's executor.
    virtual Result<PortRef> createInputPort(std::string_view name, ReadHandler handler) = 0;
    // Status::NotFound for an unknown port or endpoint, WrongKind for a
    // destination.
    virtual Status connectSource(PortRef port, EndpointRef source) = 0;
    virtual Status disconnectSource(PortRef port, EndpointRef source) = 0;

    // Status::NotFound when the destination is unknown or gone, WrongKind for
    // a source, InvalidArgument for an empty list.
    virtual Status send(EndpointRef destination, const PacketList& packets) = 0;

    // Devices added or removed and property changes (offline above all). When
    // the server goes away every device is reported removed.
    virtual void setNotificationHandler(NotificationHandler handler) = 0;
};

}  // namespace vnl::midi
