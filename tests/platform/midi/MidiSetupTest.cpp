// The MIDI setup: what clients see, what is stored and read back, what each
// driver may touch, and the notices a change gives.

#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/midi/MidiSetup.h"
#include "platform/midi/SetupHost.h"
#include "platform/runloop/Executor.h"

namespace vnl::midi {
namespace {

// The Tessel-shaped device: a private and a public entity, one source and one
// destination each.
DeviceRef makeDevice(MidiSetup& setup, std::string_view driver, std::string_view name) {
    // The device exists from here on but stays outside the setup until addDeviceToSetup is called.
    DeviceRef device = setup.createDevice(driver, name, "Varnel", name);
    EntityRef hidden = setup.addEntity(device, "Private", false, 1, 1);
    // Privacy is a property set on the entity; snapshots report it as isPrivate.
    setup.setProperty(hidden, kPropertyPrivate, plist::Value(std::int64_t{1}));
    setup.addEntity(device, "Tessel", false, 1, 1);
    setup.setProperty(device, kPropertyImage, plist::Value("/opt/TesselQV.png"));
    return device;
}

TEST(MidiSetupTest, ClientsSeeOnlyDevicesAddedToTheSetup) {
    MidiSetup setup;
    DeviceRef device = makeDevice(setup, "Tessel", "Tessel Ethernet");
    // Before addDeviceToSetup, neither the clients' snapshot nor driverDevices shows the device,
    // even for the driver that created it.
    EXPECT_TRUE(setup.snapshot().empty());
    EXPECT_TRUE(setup.driverDevices("Tessel").empty());

    ASSERT_EQ(setup.addDeviceToSetup(device), Status::Ok);
    auto devices = setup.snapshot();
    ASSERT_EQ(devices.size(), 1u);
    const DeviceInfo& d = devices[0];
    EXPECT_EQ(d.name, "Tessel Ethernet");
    EXPECT_EQ(d.manufacturer, "Varnel");
    EXPECT_EQ(d.image, "/opt/TesselQV.png");
    ASSERT_EQ(d.entities.size(), 2u);
    EXPECT_TRUE(d.findEntity("Private")->isPrivate);
    EXPECT_FALSE(d.findEntity("Tessel")->isPrivate);
    EXPECT_EQ(d.findEntity("Tessel")->sources.at(0).name, "Tessel");
    // The lookup needs both the creating driver and the exact name, case included.
    EXPECT_EQ(setup.findDriverDevice("Tessel", "Tessel Ethernet"), device);
    EXPECT_EQ(setup.findDriverDevice("Other", "Tessel Ethernet"), kNoObject);
    EXPECT_EQ(setup.findDriverDevice("Tessel", "tessel ethernet"), kNoObject);
}

TEST(MidiSetupTest, StoredSetupComesBackOfflineWithTheSameShape) {
    MidiSetup first;
    DeviceRef device = makeDevice(first, "Tessel", "Tessel Ethernet");
    first.addDeviceToSetup(device);
    // Stored as online, with an extra "serial" property that restore must carry over.
    first.setProperty(device, kPropertyOffline, plist::Value(std::int64_t{0}));
    first.setProperty(device, "serial", plist::Value("A-17"));

    MidiSetup second;
    // Restoring from the archive brings the device back offline despite the stored 0.
    second.restore(first.archive());
    auto before = first.snapshot();
    auto after = second.snapshot();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].offline);
    EXPECT_EQ(after[0].name, before[0].name);
    EXPECT_EQ(after[0].image, before[0].image);
    ASSERT_EQ(after[0].entities.size(), 2u);
    // Entity order survives the archive: the private entity first, then the public one.
    EXPECT_EQ(after[0].entities[0].isPrivate, true);
    EXPECT_EQ(after[0].entities[1].sources.size(), 1u);
    EXPECT_EQ(after[0].entities[1].destinations.size(), 1u);
    DeviceRef restored = second.findDriverDevice("Tessel", "Tessel Ethernet");
    EXPECT_EQ(second.property(restored, "serial"), plist::Value("A-17"));
}

TEST(MidiSetupTest, MalformedStoredDevicesAreSkippedAndLogged) {
    MidiSetup good;
    good.addDeviceToSetup(makeDevice(good, "Tessel", "Tessel Ethernet"));
    plist::Array stored = good.archive();
    // Each bad variant is a copy of a valid stored device with one thing broken, so only that
    // defect can cause the rejection.
    plist::Dict template_ = *stored[0].dict();

    auto without = [&](const char* key) {
        plist::Dict d = template_;
        d.erase(key);
        return plist::Value(d);
    };
    plist::Dict tooMany = template_;
    plist::Dict entity = *tooMany.array("entities")->at(0).dict();
    // 10000 sources on one entity, a count that restore rejects.
    entity.set("sources", plist::Array(10000, plist::Value(plist::Dict())));
    tooMany.set("entities", plist::Array{plist::Value(entity)});
    plist::Dict noName = template_;
    noName.set("properties", plist::Dict());

    // Entries 0 to 4 are malformed and entry 5 is the valid original, so one device survives and
    // five are logged by their index.
    plist::Array mixed = {plist::Value("not a dict"), without("driver"),    without("entities"),
                          plist::Value(tooMany),      plist::Value(noName), stored[0]};
    log::Capture capture;
    MidiSetup setup;
    setup.restore(mixed);
    EXPECT_EQ(setup.snapshot().size(), 1u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(capture.contains("stored device " + std::to_string(i) + " is malformed"))
            << capture.all();
    }
}

TEST(MidiSetupTest, ListenerHearsVisibleChangesOnce) {
    MidiSetup setup;
    std::vector<Notification> heard;
    // heard is checked right after each call with no waiting, so the listener must be called
    // synchronously inside the MidiSetup call.
    setup.setListener([&](const Notification& n) { heard.push_back(n); });
    DeviceRef device = makeDevice(setup, "Tessel", "Tessel Ethernet");
    setup.setProperty(device, kPropertyOffline, plist::Value(std::int64_t{1}));
    EXPECT_TRUE(heard.empty()) << "a device outside the setup is nobody's business";

    setup.addDeviceToSetup(device);
    setup.setProperty(device, kPropertyOffline, plist::Value(std::int64_t{0}));
    // Setting the same value again gives no second notice.
    setup.setProperty(device, kPropertyOffline, plist::Value(std::int64_t{0}));
    setup.removeDeviceFromSetup(device);
    std::vector<Notification> expected = {
        {Notification::Kind::DeviceAdded, device, device, ""},
        {Notification::Kind::PropertyChanged, device, device, "offline"},
        {Notification::Kind::DeviceRemoved, device, device, ""},
    };
    EXPECT_EQ(heard, expected);
    // Once removed, the device is gone: property changes return NotFound and its entity list is
    // empty.
    EXPECT_EQ(setup.setProperty(device, kPropertyOffline, plist::Value(std::int64_t{1})),
              Status::NotFound);
    EXPECT_TRUE(setup.entities(device).empty());
}

TEST(MidiSetupTest, DriverHostTouchesOnlyItsOwnDriversObjects) {
    MidiSetup setup;
    runloop::Executor io;
    std::vector<EndpointRef> heardFrom;
    auto sink = [&](EndpointRef source, const PacketList&) { heardFrom.push_back(source); };
    // Two hosts on one setup, differing only in driver name, share the same sink.
    SetupHost mine(setup, "Mine", io, sink);
    SetupHost theirs(setup, "Theirs", io, sink);

    DeviceRef device = mine.createDevice("Tessel Ethernet", "Varnel", "Tessel Ethernet");
    EntityRef entity = mine.addEntity(device, "Tessel", false, 1, 1);
    EndpointRef source = mine.sources(entity).at(0);
    EndpointRef destination = mine.destinations(entity).at(0);
    PacketList note;
    note.add(0, {0x90, 0x3C, 0x64});

    // Theirs may not add to, change or publish a device that Mine created; each attempt looks as
    // if the device did not exist.
    EXPECT_EQ(theirs.addEntity(device, "Sneaky", false, 1, 1), kNoObject);
    EXPECT_EQ(theirs.setIntegerProperty(device, kPropertyOffline, 1), Status::NotFound);
    EXPECT_EQ(theirs.addDeviceToSetup(device), Status::NotFound);
    EXPECT_EQ(theirs.received(source, note), Status::NotFound);
    // Only a source can report incoming data; a destination gives WrongKind.
    EXPECT_EQ(mine.received(destination, note), Status::WrongKind);
    // Data from a device outside the setup is accepted but delivered to nobody.
    EXPECT_EQ(mine.received(source, note), Status::Ok);
    EXPECT_TRUE(heardFrom.empty()) << "nobody listens to a device outside the setup";

    ASSERT_EQ(mine.addDeviceToSetup(device), Status::Ok);
    EXPECT_EQ(mine.received(source, note), Status::Ok);
    EXPECT_EQ(heardFrom, std::vector<EndpointRef>{source});
    // Reading a property of another driver's device is allowed.
    EXPECT_EQ(theirs.stringProperty(device, kPropertyName), "Tessel Ethernet");
    // An empty name creates nothing.
    EXPECT_EQ(mine.createDevice("", "Varnel", "x"), kNoObject);
    EXPECT_EQ(mine.received(9999, note), Status::NotFound);
}

}  // namespace
}  // namespace vnl::midi
