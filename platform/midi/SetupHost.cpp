/*
 * Forwards one driver's calls to the shared MidiSetup, creating objects under driver_ and refusing
 * changes to objects this driver does not own. Reads such as entities, sources and properties pass
 * through without an ownership check.
 */
#include "platform/midi/SetupHost.h"

namespace vnl::midi {

SetupHost::SetupHost(MidiSetup& setup, std::string driver, runloop::Executor& ioExecutor,
                     ReceivedSink sink)
    : setup_(setup), driver_(std::move(driver)), io_(ioExecutor), sink_(std::move(sink)) {}

// An object with no owner, or owned by another driver, is NotFound, so a driver cannot tell
// foreign objects from absent ones.
Status SetupHost::owned(ObjectRef object) const {
    auto owner = setup_.ownerOf(object);
    return owner && *owner == driver_ ? Status::Ok : Status::NotFound;
}

std::vector<DeviceRef> SetupHost::driverDevices() {
    return setup_.driverDevices(driver_);
}

DeviceRef SetupHost::findDriverDevice(std::string_view name) {
    return setup_.findDriverDevice(driver_, name);
}

DeviceRef SetupHost::createDevice(std::string_view name, std::string_view manufacturer,
                                  std::string_view model) {
    return setup_.createDevice(driver_, name, manufacturer, model);
}

EntityRef SetupHost::addEntity(DeviceRef device, std::string_view name, bool embedded,
                               std::size_t sources, std::size_t destinations) {
    // A foreign device yields kNoObject, as this call returns a reference and not a Status.
    if (owned(device) != Status::Ok)
        return kNoObject;
    return setup_.addEntity(device, name, embedded, sources, destinations);
}

Status SetupHost::addDeviceToSetup(DeviceRef device) {
    if (Status s = owned(device); s != Status::Ok)
        return s;
    return setup_.addDeviceToSetup(device);
}

Status SetupHost::removeDeviceFromSetup(DeviceRef device) {
    if (Status s = owned(device); s != Status::Ok)
        return s;
    return setup_.removeDeviceFromSetup(device);
}

std::vector<EntityRef> SetupHost::entities(DeviceRef device) {
    return setup_.entities(device);
}

std::vector<EndpointRef> SetupHost::sources(EntityRef entity) {
    return setup_.sources(entity);
}

std::vector<EndpointRef> SetupHost::destinations(EntityRef entity) {
    return setup_.destinations(entity);
}

Status SetupHost::setIntegerProperty(ObjectRef object, std::string_view key, std::int64_t value) {
    if (Status s = owned(object); s != Status::Ok)
        return s;
    return setup_.setProperty(object, key, plist::Value(value));
}

Status SetupHost::setStringProperty(ObjectRef object, std::string_view key,
                                    std::string_view value) {
    if (Status s = owned(object); s != Status::Ok)
        return s;
    return setup_.setProperty(object, key, plist::Value(value));
}

std::optional<std::int64_t> SetupHost::integerProperty(ObjectRef object, std::string_view key) {
    auto value = setup_.property(object, key);
    // A missing property and one from which int64() yields nothing both give nullopt.
    return value ? value->int64() : std::nullopt;
}

std::optional<std::string> SetupHost::stringProperty(ObjectRef object, std::string_view key) {
    auto value = setup_.property(object, key);
    // A missing property and a value with no string both give nullopt.
    if (!value || !value->string())
        return std::nullopt;
    return *value->string();
}

Status SetupHost::received(EndpointRef source, const PacketList& packets) {
    auto endpoint = setup_.endpoint(source);
    // The checks run in order: an unknown or foreign source is NotFound, a non-source is
    // WrongKind, and an empty list is InvalidArgument.
    if (!endpoint || endpoint->driver != driver_)
        return Status::NotFound;
    if (endpoint->kind != ObjectKind::Source)
        return Status::WrongKind;
    if (packets.empty())
        return Status::InvalidArgument;
    // A device not (yet) in the setup has no clients to hear it.
    if (endpoint->inSetup && sink_)
        sink_(source, packets);
    // Ok even when nothing was passed on because the device is outside the setup or there is no
    // sink.
    return Status::Ok;
}

}  // namespace vnl::midi
