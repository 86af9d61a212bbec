/*
 * Keeps a tree of MIDI objects in one map keyed by refs: devices own entities, and entities own
 * source and destination endpoints. setupOrder_ holds the ordered list of devices that clients can
 * see. Public methods take mutex_ and then call the private helpers (add, find, deviceOf, notify,
 * info, archiveEntity, restoreDevice, eraseTree), which expect the lock to be held already. A
 * device is built with createDevice and addEntity, becomes visible through addDeviceToSetup, and
 * leaves through removeDeviceFromSetup, which deletes its whole tree. snapshot serves clients,
 * archive and restore carry visible devices through a property list, and changes to visible
 * devices reach the listener while the lock is held.
 */
#include "platform/midi/MidiSetup.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace vnl::midi {
namespace {

// Caps for records read back from the stored setup, so a damaged file cannot
// make the server build millions of objects.
constexpr std::size_t kMaxEntities = 256;
// This cap also bounds the source and destination counts that addEntity accepts, not only stored
// records.
constexpr std::size_t kMaxEndpoints = 256;

// A missing key or a non-string value yields an empty string, so a DeviceInfo field is never left
// unset.
std::string stringOf(const plist::Dict& properties, std::string_view key) {
    const std::string* s = properties.string(key);
    return s ? *s : std::string();
}

// A missing or non-integer value reads as false, and any non-zero integer reads as true, so a
// stored 2 gives true.
bool flagOf(const plist::Dict& properties, std::string_view key) {
    return properties.int64(key).value_or(0) != 0;
}

// Stored properties are strings or integers; anything else is dropped.
plist::Dict cleanProperties(const plist::Dict& stored) {
    plist::Dict clean;
    for (const auto& [key, value] : stored) {
        if (value.isString()) {
            clean.set(key, value);
        } else if (auto n = value.int64()) {
            clean.set(key, plist::Value(*n));
        }
    }
    return clean;
}

}  // namespace

// Takes the lock so that replacing the listener never races a notify running on another thread.
void MidiSetup::setListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

// The caller must hold mutex_. Refs start at 1 and only grow, so a ref freed by eraseTree is never
// issued again.
ObjectRef MidiSetup::add(Object object) {
    ObjectRef ref = nextRef_++;
    objects_.emplace(ref, std::move(object));
    return ref;
}

// The caller must hold mutex_. The pointer stays valid only until that map entry is erased.
const MidiSetup::Object* MidiSetup::find(ObjectRef ref) const {
    auto it = objects_.find(ref);
    return it == objects_.end() ? nullptr : &it->second;
}

// Returns null both for an unknown ref and for a ref of another kind, so callers cannot tell the
// two apart.
const MidiSetup::Object* MidiSetup::find(ObjectRef ref, ObjectKind kind) const {
    const Object* object = find(ref);
    return object && object->kind == kind ? object : nullptr;
}

// Climbs parent links: an endpoint leads to its entity, and the entity leads to its device. The
// walk returns kNoObject once it meets a ref that is not in objects_, so an unknown ref yields
// kNoObject.
DeviceRef MidiSetup::deviceOf(ObjectRef ref) const {
    while (const Object* object = find(ref)) {
        if (object->kind == ObjectKind::Device)
            return ref;
        ref = object->parent;
    }
    return kNoObject;
}

// The caller must hold mutex_, and the listener runs under it. Notifications about devices outside
// the setup are dropped. The one exception is DeviceRemoved, which removeDeviceFromSetup sends
// while the device still exists.
void MidiSetup::notify(Notification::Kind kind, DeviceRef device, ObjectRef object,
                       std::string_view property) {
    const Object* d = find(device, ObjectKind::Device);
    bool visible = d && (d->inSetup || kind == Notification::Kind::DeviceRemoved);
    if (visible && listener_) {
        listener_(Notification{kind, device, object, std::string(property)});
    }
}

// An empty name is rejected before locking. The device starts outside the setup, so nothing is
// reported about it until addDeviceToSetup.
DeviceRef MidiSetup::createDevice(std::string_view driver, std::string_view name,
                                  std::string_view manufacturer, std::string_view model) {
    if (name.empty())
        return kNoObject;
    std::lock_guard lock(mutex_);
    Object device(ObjectKind::Device, kNoObject);
    device.driver = std::string(driver);
    device.properties.set(std::string(kPropertyName), plist::Value(name));
    device.properties.set(std::string(kPropertyManufacturer), plist::Value(manufacturer));
    device.properties.set(std::string(kPropertyModel), plist::Value(model));
    return add(std::move(device));
}

// Arguments are checked before locking. Endpoints take the entity's name, and their refs follow
// the entity's in order. For example, if the entity gets ref 5 and has 2 sources and 1
// destination, the sources get 6 and 7 and the destination gets 8.
EntityRef MidiSetup::addEntity(DeviceRef device, std::string_view name, bool embedded,
                               std::size_t sources, std::size_t destinations) {
    if (name.empty() || sources > kMaxEndpoints || destinations > kMaxEndpoints) {
        return kNoObject;
    }
    std::lock_guard lock(mutex_);
    if (!find(device, ObjectKind::Device))
        return kNoObject;
    Object entity(ObjectKind::Entity, device);
    entity.properties.set(std::string(kPropertyName), plist::Value(name));
    entity.properties.set(std::string(kPropertyEmbedded), plist::Value(std::int64_t{embedded}));
    EntityRef ref = add(std::move(entity));
    auto addEndpoints = [&](ObjectKind kind, std::size_t count) {
        std::vector<ObjectRef> refs;
        for (std::size_t i = 0; i < count; ++i) {
            Object endpoint(kind, ref);
            endpoint.properties.set(std::string(kPropertyName), plist::Value(name));
            refs.push_back(add(std::move(endpoint)));
        }
        return refs;
    };
    auto sourceRefs = addEndpoints(ObjectKind::Source, sources);
    auto destinationRefs = addEndpoints(ObjectKind::Destination, destinations);
    // The entity is looked up again by ref because the Object built above was moved into the map
    // by add.
    Object& e = objects_.at(ref);
    e.sources = std::move(sourceRefs);
    e.destinations = std::move(destinationRefs);
    // The device's entity list grows only once the entity's endpoints exist. The notify that
    // follows reaches the listener only if the device is in the setup.
    objects_.at(device).entities.push_back(ref);
    notify(Notification::Kind::PropertyChanged, device, device, "entities");
    return ref;
}

// Adding a device that is already in the setup returns Ok without sending a second DeviceAdded or
// adding a duplicate to setupOrder_.
Status MidiSetup::addDeviceToSetup(DeviceRef device) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(device);
    if (it == objects_.end())
        return Status::NotFound;
    if (it->second.kind != ObjectKind::Device)
        return Status::WrongKind;
    if (it->second.inSetup)
        return Status::Ok;
    it->second.inSetup = true;
    setupOrder_.push_back(device);
    notify(Notification::Kind::DeviceAdded, device, device, {});
    return Status::Ok;
}

// The caller must hold mutex_. The object is moved out before the erase so its child lists survive
// for the recursion, which goes from device to entities to endpoints. An unknown ref is ignored.
void MidiSetup::eraseTree(ObjectRef ref) {
    auto it = objects_.find(ref);
    if (it == objects_.end())
        return;
    Object object = std::move(it->second);
    objects_.erase(it);
    for (ObjectRef child : object.entities)
        eraseTree(child);
    for (ObjectRef child : object.sources)
        eraseTree(child);
    for (ObjectRef child : object.destinations)
        eraseTree(child);
}

// Accepts devices whether or not they are in the setup. DeviceRemoved goes out first, while notify
// can still find the device. Then the ref leaves setupOrder_ and the whole tree is erased, after
// which every ref in it is unknown.
Status MidiSetup::removeDeviceFromSetup(DeviceRef device) {
    std::lock_guard lock(mutex_);
    const Object* object = find(device);
    if (!object)
        return Status::NotFound;
    if (object->kind != ObjectKind::Device)
        return Status::WrongKind;
    bool wasInSetup = object->inSetup;
    if (wasInSetup)
        notify(Notification::Kind::DeviceRemoved, device, device, {});
    std::erase(setupOrder_, device);
    eraseTree(device);
    return Status::Ok;
}

// Each ref in setupOrder_ stays in objects_ until removeDeviceFromSetup drops it from both, which
// is why find is dereferenced without a check here and in the later loops.
std::vector<DeviceRef> MidiSetup::driverDevices(std::string_view driver) const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceRef> devices;
    for (DeviceRef ref : setupOrder_) {
        if (find(ref)->driver == driver)
            devices.push_back(ref);
    }
    return devices;
}

// Returns the first match in setup order. Devices outside the setup are never matched.
DeviceRef MidiSetup::findDriverDevice(std::string_view driver, std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (DeviceRef ref : setupOrder_) {
        const Object* device = find(ref);
        const std::string* deviceName = device->properties.string(kPropertyName);
        if (device->driver == driver && deviceName && *deviceName == name)
            return ref;
    }
    return kNoObject;
}

// Accepts any kind of object, because deviceOf climbs to the owning device. This also works for
// devices that are not in the setup.
std::optional<std::string> MidiSetup::ownerOf(ObjectRef object) const {
    std::lock_guard lock(mutex_);
    const Object* device = find(deviceOf(object));
    if (!device)
        return std::nullopt;
    return device->driver;
}

// An unknown ref or a ref of the wrong kind gives an empty list, the same as a device with no
// entities.
std::vector<EntityRef> MidiSetup::entities(DeviceRef device) const {
    std::lock_guard lock(mutex_);
    const Object* object = find(device, ObjectKind::Device);
    return object ? object->entities : std::vector<EntityRef>{};
}

std::vector<EndpointRef> MidiSetup::sources(EntityRef entity) const {
    std::lock_guard lock(mutex_);
    const Object* object = find(entity, ObjectKind::Entity);
    return object ? object->sources : std::vector<EndpointRef>{};
}

std::vector<EndpointRef> MidiSetup::destinations(EntityRef entity) const {
    std::lock_guard lock(mutex_);
    const Object* object = find(entity, ObjectKind::Entity);
    return object ? object->destinations : std::vector<EndpointRef>{};
}

// addEntity and restoreDevice create endpoints only under an entity that belongs to a device, so
// deviceOf reaches a device for any stored endpoint.
std::optional<MidiSetup::EndpointOwner> MidiSetup::endpoint(EndpointRef ref) const {
    std::lock_guard lock(mutex_);
    const Object* object = find(ref);
    if (!object ||
        (object->kind != ObjectKind::Source && object->kind != ObjectKind::Destination)) {
        return std::nullopt;
    }
    DeviceRef deviceRef = deviceOf(ref);
    const Object* device = find(deviceRef);
    return EndpointOwner{object->kind, deviceRef, device->driver, device->inSetup};
}

// Any object accepts any non-empty key. Writing a value equal to the current one returns Ok
// without a notification. Changes are reported through the owning device, so only changes inside
// the setup reach the listener.
Status MidiSetup::setProperty(ObjectRef ref, std::string_view key, plist::Value value) {
    if (key.empty())
        return Status::InvalidArgument;
    std::lock_guard lock(mutex_);
    auto it = objects_.find(ref);
    if (it == objects_.end())
        return Status::NotFound;
    const plist::Value* old = it->second.properties.find(key);
    if (old && *old == value)
        return Status::Ok;
    it->second.properties.set(std::string(key), std::move(value));
    notify(Notification::Kind::PropertyChanged, deviceOf(ref), ref, key);
    return Status::Ok;
}

std::optional<plist::Value> MidiSetup::property(ObjectRef ref, std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Object* object = find(ref);
    if (!object)
        return std::nullopt;
    const plist::Value* value = object->properties.find(key);
    if (!value)
        return std::nullopt;
    return *value;
}

// The caller must hold mutex_. Missing properties become empty strings and false flags, so every
// device still yields a complete DeviceInfo.
DeviceInfo MidiSetup::info(DeviceRef ref, const Object& device) const {
    DeviceInfo d{ref,
                 stringOf(device.properties, kPropertyName),
                 stringOf(device.properties, kPropertyModel),
                 stringOf(device.properties, kPropertyManufacturer),
                 stringOf(device.properties, kPropertyImage),
                 flagOf(device.properties, kPropertyOffline),
                 {}};
    for (EntityRef entityRef : device.entities) {
        const Object& entity = *find(entityRef);
        EntityInfo e{entityRef,
                     stringOf(entity.properties, kPropertyName),
                     flagOf(entity.properties, kPropertyPrivate),
                     flagOf(entity.properties, kPropertyEmbedded),
                     {},
                     {}};
        for (EndpointRef s : entity.sources) {
            e.sources.push_back({s, stringOf(find(s)->properties, kPropertyName)});
        }
        for (EndpointRef s : entity.destinations) {
            e.destinations.push_back({s, stringOf(find(s)->properties, kPropertyName)});
        }
        d.entities.push_back(std::move(e));
    }
    return d;
}

// Devices outside the setup are left out, and the order follows setupOrder_.
std::vector<DeviceInfo> MidiSetup::snapshot() const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceInfo> devices;
    for (DeviceRef ref : setupOrder_)
        devices.push_back(info(ref, *find(ref)));
    return devices;
}

// Endpoints are stored only as their property dicts, without refs; restoreDevice issues fresh refs
// for them.
plist::Dict MidiSetup::archiveEntity(const Object& entity) const {
    auto endpoints = [this](const std::vector<ObjectRef>& refs) {
        plist::Array array;
        for (ObjectRef ref : refs)
            array.emplace_back(find(ref)->properties);
        return array;
    };
    plist::Dict record;
    record.set("properties", entity.properties);
    record.set("sources", endpoints(entity.sources));
    record.set("destinations", endpoints(entity.destinations));
    return record;
}

// Archives only devices in the setup, writing the driver, the properties and the entity records.
// Refs are not written, so every ref changes across a restore.
plist::Array MidiSetup::archive() const {
    std::lock_guard lock(mutex_);
    plist::Array devices;
    for (DeviceRef ref : setupOrder_) {
        const Object& device = *find(ref);
        plist::Array entities;
        for (EntityRef e : device.entities)
            entities.emplace_back(archiveEntity(*find(e)));
        plist::Dict record;
        record.set("driver", device.driver);
        record.set("properties", device.properties);
        record.set("entities", std::move(entities));
        devices.emplace_back(std::move(record));
    }
    return devices;
}

// The caller must hold mutex_. Returns false, and builds nothing, when the record is malformed.
bool MidiSetup::restoreDevice(const plist::Dict& record) {
    const std::string* driver = record.string("driver");
    const plist::Dict* properties = record.dict("properties");
    const plist::Array* entities = record.array("entities");
    // A device with more than kMaxEntities entities is rejected whole rather than cut short.
    if (!driver || !properties || !entities || entities->size() > kMaxEntities)
        return false;
    const std::string* name = properties->string(kPropertyName);
    if (!name || name->empty())
        return false;

    // Check every entity before building anything, so a bad record adds nothing.
    for (const auto& value : *entities) {
        const plist::Dict* entity = value.dict();
        if (!entity || !entity->dict("properties") || !entity->array("sources") ||
            !entity->array("destinations") || entity->array("sources")->size() > kMaxEndpoints ||
            entity->array("destinations")->size() > kMaxEndpoints) {
            return false;
        }
    }

    Object device(ObjectKind::Device, kNoObject);
    device.driver = *driver;
    // Set here directly rather than through addDeviceToSetup, so DeviceAdded is sent only once the
    // whole tree exists.
    device.inSetup = true;
    device.properties = cleanProperties(*properties);
    // Written after cleanProperties, so any stored offline value is replaced by 1.
    device.properties.set(std::string(kPropertyOffline), plist::Value(std::int64_t{1}));
    DeviceRef deviceRef = add(std::move(device));
    for (const auto& value : *entities) {
        const plist::Dict& stored = *value.dict();
        Object entity(ObjectKind::Entity, deviceRef);
        entity.properties = cleanProperties(*stored.dict("properties"));
        EntityRef entityRef = add(std::move(entity));
        auto addEndpoints = [&](ObjectKind kind, const plist::Array& records) {
            std::vector<ObjectRef> refs;
            for (const auto& r : records) {
                Object endpoint(kind, entityRef);
                // A record that is not a dict still creates an endpoint, with empty properties.
                if (const plist::Dict* p = r.dict())
                    endpoint.properties = cleanProperties(*p);
                refs.push_back(add(std::move(endpoint)));
            }
            return refs;
        };
        auto sourceRefs = addEndpoints(ObjectKind::Source, *stored.array("sources"));
        auto destinationRefs = addEndpoints(ObjectKind::Destination, *stored.array("destinations"));
        objects_.at(entityRef).sources = std::move(sourceRefs);
        objects_.at(entityRef).destinations = std::move(destinationRefs);
        objects_.at(deviceRef).entities.push_back(entityRef);
    }
    setupOrder_.push_back(deviceRef);
    notify(Notification::Kind::DeviceAdded, deviceRef, deviceRef, {});
    return true;
}

// The lock is held for the whole array, so other threads see either none of the restored devices
// or all of them. Each record is restored on its own: a bad one is logged by its index and the
// rest still load.
void MidiSetup::restore(const plist::Array& devices) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const plist::Dict* record = devices[i].dict();
        if (!record || !restoreDevice(*record)) {
            VNL_LOG_LIMITED(LOG_ERR, "MIDI setup: stored device %zu is malformed; skipped", i);
        }
    }
}

}  // namespace vnl::midi
