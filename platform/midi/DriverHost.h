#pragma once
// What the MIDI server offers one driver: its devices, entities and endpoints
// and their properties, the MIDI setup, "received" MIDI for clients, and the
// driver I/O executor. midi-server gives each loaded driver its own host;
// tests use LocalSystem::hostFor (the in-process backend).
//
// Every operation may be called from any thread. Unknown or removed
// references give Status::NotFound / kNoObject / empty results, never a crash.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi/PacketList.h"
#include "platform/midi/Types.h"

namespace vnl::runloop {
class Executor;
}

namespace vnl::midi {

class DriverHost {
  public:
    virtual ~DriverHost() = default;

    // The thread that carries the driver: every call into the driver is made
    // here, and the driver's message port and timers belong here too.
    virtual runloop::Executor& ioExecutor() = 0;

    // This driver's devices that are in the MIDI setup, oldest first. They
    // survive server restarts (the setup is stored), so a driver looks here
    // before it creates a device.
    virtual std::vector<DeviceRef> driverDevices() = 0;
    // The first of driverDevices() whose name is exactly `name`, or kNoObject.
    virtual DeviceRef findDriverDevice(std::string_view name) = 0;

    // A new device owned by this driver, with name, manufacturer and model set.
    // It is not in the setup (clients do not see it) until addDeviceToSetup.
    // kNoObject when the name is empty.
    virtual DeviceRef createDevice(std::string_view name, std::string_view manufacturer,
                                   std::string_view model) = 0;
    // An entity of `device` with the given numbers of sources and
    // destinations; each endpoint is named after the entity. kNoObject when
    // the device is unknown or the name is empty.
    virtual EntityRef addEntity(DeviceRef device, std::string_view name, bool embedded,
                                std::size_t sources, std::size_t destinations) = 0;
    virtual Status addDeviceToSetup(DeviceRef device) = 0;
    // Clients see the device go away; its references become unknown.
    virtual Status removeDeviceFromSetup(DeviceRef device) = 0;

    virtual std::vector<EntityRef> entities(DeviceRef device) = 0;
    virtual std::vector<EndpointRef> sources(EntityRef entity) = 0;
    virtual std::vector<EndpointRef> destinations(EntityRef entity) = 0;

    virtual Status setIntegerProperty(ObjectRef object, std::string_view key,
                                      std::int64_t value) = 0;
    virtual Status setStringProperty(ObjectRef object, std::string_view key,
                                     std::string_view value) = 0;
    virtual std::optional<std::int64_t> integerProperty(ObjectRef object, std::string_view key) = 0;
    virtual std::optional<std::string> stringProperty(ObjectRef object, std::string_view key) = 0;

    // MIDI for the clients connected to one of this driver's sources (and for
    // the JACK bridge). The packets are copied; the call never blocks on a
    // client.
    virtual Status received(EndpointRef source, const PacketList& packets) = 0;
};

}  // namespace vnl::midi
