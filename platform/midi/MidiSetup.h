#pragma once
// The MIDI setup: every device with its entities, endpoints and properties,
// which devices are in the setup (visible to clients) and which driver owns
// each. Shared by midi-server and the in-process backend; safe to use from
// any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi/DeviceInfo.h"
#include "platform/midi/Notification.h"
#include "platform/midi/Types.h"
#include "platform/plist/Value.h"

namespace vnl::midi {

class MidiSetup {
  public:
    // Called for every change of a device in the setup, in order, with the
    // setup's lock held: it must not call back into the Setup.
    using Listener = std::function<void(const Notification&)>;

    struct EndpointOwner {
        ObjectKind kind;
        DeviceRef device;
        std::string driver;
        bool inSetup;
    };

    void setListener(Listener listener);

    DeviceRef createDevice(std::string_view driver, std::string_view name,
                           std::string_view manufacturer, std::string_view model);
    EntityRef addEntity(DeviceRef device, std::string_view name, bool embedded, std::size_t sources,
                        std::size_t destinations);
    Status addDeviceToSetup(DeviceRef device);
    Status removeDeviceFromSetup(DeviceRef device);

    // Devices of `driver` that are in the setup, in setup order.
    std::vector<DeviceRef> driverDevices(std::string_view driver) const;
    DeviceRef findDriverDevice(std::string_view driver, std::string_view name) const;
    // The driver that owns `object` (any kind), or nullopt when unknown.
    std::optional<std::string> ownerOf(ObjectRef object) const;

    std::vector<EntityRef> entities(DeviceRef device) const;
    std::vector<EndpointRef> sources(EntityRef entity) const;
    std::vector<EndpointRef> destinations(EntityRef entity) const;
    std::optional<EndpointOwner> endpoint(EndpointRef endpoint) const;

    Status setProperty(ObjectRef object, std::string_view key, plist::Value value);
    std::optional<plist::Value> property(ObjectRef object, std::string_view key) const;

    // What clients see: the devices in the setup, in setup order.
    std::vector<DeviceInfo> snapshot() const;

    // The devices in the setup with everything needed to rebuild them.
    plist::Array archive() const;
    // Adds the archived devices to the setup, marked offline until their
    // drivers say otherwise. Malformed records are logged and skipped.
    void restore(const plist::Array& devices);

  private:
    struct Object {
        Object(ObjectKind k, ObjectRef p) : kind(k), parent(p) {}
        ObjectKind kind;
        ObjectRef parent = kNoObject;
        std::string driver;    // devices only
        bool inSetup = false;  // devices only
        plist::Dict properties;
        std::vector<ObjectRef> entities;
        std::vector<ObjectRef> sources;
        std::vector<ObjectRef> destinations;
    };

    ObjectRef add(Object object);
    const Object* find(ObjectRef ref, ObjectKind kind) const;
    const Object* find(ObjectRef ref) const;
    DeviceRef deviceOf(ObjectRef ref) const;
    void notify(Notification::Kind kind, DeviceRef device, ObjectRef object,
                std::string_view property);
    DeviceInfo info(DeviceRef ref, const Object& device) const;
    plist::Dict archiveEntity(const Object& entity) const;
    bool restoreDevice(const plist::Dict& record);
    void eraseTree(ObjectRef ref);

    mutable std::mutex mutex_;
    Listener listener_;
    std::map<ObjectRef, Object> objects_;
    std::vector<DeviceRef> setupOrder_;
    ObjectRef nextRef_ = 1;
};

}  // namespace vnl::midi
