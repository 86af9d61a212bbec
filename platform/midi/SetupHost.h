#pragma once
// The DriverHost of one driver over a shared Setup: the host of midi-server and
// of the in-process backend alike. What the driver reports received goes to
// the sink after the source was checked to be one of this driver's sources.

#include <functional>
#include <string>

#include "platform/midi/DriverHost.h"
#include "platform/midi/MidiSetup.h"

namespace vnl::midi {

class SetupHost : public DriverHost {
  public:
    using ReceivedSink = std::function<void(EndpointRef source, const PacketList& packets)>;

    SetupHost(MidiSetup& setup, std::string driver, runloop::Executor& ioExecutor,
              ReceivedSink sink);

    const std::string& driver() const { return driver_; }

    runloop::Executor& ioExecutor() override { return io_; }
    std::vector<DeviceRef> driverDevices() override;
    DeviceRef findDriverDevice(std::string_view name) override;
    DeviceRef createDevice(std::string_view name, std::string_view manufacturer,
                           std::string_view model) override;
    EntityRef addEntity(DeviceRef device, std::string_view name, bool embedded, std::size_t sources,
                        std::size_t destinations) override;
    Status addDeviceToSetup(DeviceRef device) override;
    Status removeDeviceFromSetup(DeviceRef device) override;
    std::vector<EntityRef> entities(DeviceRef device) override;
    std::vector<EndpointRef> sources(EntityRef entity) override;
    std::vector<EndpointRef> destinations(EntityRef entity) override;
    Status setIntegerProperty(ObjectRef object, std::string_view key, std::int64_t value) override;
    Status setStringProperty(ObjectRef object, std::string_view key,
                             std::string_view value) override;
    std::optional<std::int64_t> integerProperty(ObjectRef object, std::string_view key) override;
    std::optional<std::string> stringProperty(ObjectRef object, std::string_view key) override;
    Status received(EndpointRef source, const PacketList& packets) override;

  private:
    // Ok when `object` belongs to this driver: a driver changes only its own.
    Status owned(ObjectRef object) const;

    MidiSetup& setup_;
    const std::string driver_;
    runloop::Executor& io_;
    ReceivedSink sink_;
};

}  // namespace vnl::midi
