// The in-process backend with the loopback driver: what a driver publishes is
// what a client finds, MIDI goes round, a closed client calls no handler
// again, offline changes are heard, and bad references give errors.

#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "platform/midi/LocalSystem.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/midi_echo_driver/EchoDriver.h"
#include "tests/platform/midi/MidiTestSupport.h"

namespace vnl::midi {
namespace {

using test::eventually;
using test::Inbox;
using test::packetsOf;

// The io executor runs the LocalSystem and the echo driver, and clientLoop is the loop handed to
// the client.
class LocalSystemTest : public ::testing::Test {
  protected:
    // Both loops start before anything is posted to them. The driver is set on the system before
    // it starts, and start runs on the io loop with the host's existing devices.
    void SetUp() override {
        io.start();
        clientLoop.start();
        // Later tests call addDriver again with this name and reach the same driver's devices
        // through the host it returns.
        DriverHost& host = system.addDriver("MidiEchoDriver");
        driver = std::make_unique<vnl::test::EchoDriver>(host);
        system.setDriver("MidiEchoDriver", driver.get());
        onIo([&] { driver->start(host.driverDevices()); });
        client = system.openClient("test", clientLoop);
        client->setNotificationHandler(inbox.notices());
    }
    // The client closes first. Then, on the io loop, the driver stops and is removed from the
    // system before it is destroyed, so the system holds no pointer to a destroyed driver.
    void TearDown() override {
        client.reset();
        onIo([&] {
            driver->stop();
            system.setDriver("MidiEchoDriver", nullptr);
            driver.reset();
        });
    }
    // Runs task on the io loop and blocks until it has returned, which keeps the by-reference
    // captures valid.
    void onIo(std::function<void()> task) {
        std::promise<void> done;
        io.post([&] {
            task();
            done.set_value();
        });
        done.get_future().wait();
    }

    runloop::Executor io;
    runloop::Executor clientLoop;
    LocalSystem system{io};
    std::unique_ptr<vnl::test::EchoDriver> driver;
    std::unique_ptr<Client> client;
    Inbox inbox;
};

TEST_F(LocalSystemTest, ClientFindsTheDriversDeviceAndMidiGoesRound) {
    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->manufacturer, "vnl tests");
    EXPECT_FALSE(device->offline);
    // The echo driver publishes a private entity "Private" and a public entity "Echo" on one
    // device.
    const EntityInfo* hidden = device->findEntity("Private");
    const EntityInfo* open = device->findEntity("Echo");
    ASSERT_TRUE(hidden && open);
    EXPECT_TRUE(hidden->isPrivate);
    EXPECT_FALSE(open->isPrivate);

    auto port = client->createInputPort("in", inbox.reader());
    ASSERT_TRUE(port);
    ASSERT_EQ(client->connectSource(*port, open->sources[0].ref), Status::Ok);
    // Each destination echoes back through its entity's source, but only sources connected to the
    // port reach the inbox.
    ASSERT_EQ(client->send(open->destinations[0].ref, packetsOf({0x90, 0x3C, 0x64})), Status::Ok);
    // The private entity echoes too, but nobody listens to it here.
    ASSERT_EQ(client->send(hidden->destinations[0].ref, packetsOf({0x80, 0x3C, 0x00})), Status::Ok);
    ASSERT_EQ(client->send(open->destinations[0].ref, packetsOf({0xB0, 0x07, 0x7F})), Status::Ok);
    // Both echoes come from the open source in the order sent. The hidden echo is absent because
    // its source is not connected.
    std::vector<Inbox::Message> expected = {{open->sources[0].ref, {0x90, 0x3C, 0x64}},
                                            {open->sources[0].ref, {0xB0, 0x07, 0x7F}}};
    // The wait is for at least two, and the exact comparison then fails on a third message.
    EXPECT_TRUE(eventually([&] { return inbox.messages().size() >= 2; }));
    EXPECT_EQ(inbox.messages(), expected);

    ASSERT_EQ(client->disconnectSource(*port, open->sources[0].ref), Status::Ok);
    // After the disconnect nothing should arrive. An absence cannot be awaited, so the 50 ms sleep
    // gives a wrongly delivered echo time to show.
    client->send(open->destinations[0].ref, packetsOf({0x90, 0x40, 0x64}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(inbox.messages(), expected);
}

// A client closed while its handler runs waits for the handler: what the
// handler uses may go as soon as the client has.
TEST_F(LocalSystemTest, ClosingAClientWaitsForItsRunningHandler) {
    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device);
    const EntityInfo& open = *device->findEntity("Echo");
    std::promise<void> entered;
    std::atomic<bool> finished{false};
    // The handler signals that it has started, then holds the client's handler call for 200 ms.
    auto port = client->createInputPort("slow", [&](const PacketList&, EndpointRef) {
        entered.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    ASSERT_EQ(client->connectSource(*port, open.sources[0].ref), Status::Ok);
    ASSERT_EQ(client->send(open.destinations[0].ref, packetsOf({0x90, 0x3C, 0x64})), Status::Ok);
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // reset() must not return until the running handler has finished, or finished would still be
    // false here.
    client.reset();
    EXPECT_TRUE(finished) << "the client went while its handler still ran";
}

TEST_F(LocalSystemTest, OfflineChangesReachTheClient) {
    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device);
    EndpointRef destination = device->findEntity("Echo")->destinations[0].ref;
    // The echo driver answers this message by setting the device's "offline" property, as the
    // awaited notice shows.
    ASSERT_EQ(client->send(destination, packetsOf({0xF0, 0x7D, 0x01, 0x01, 0xF7})), Status::Ok);
    EXPECT_TRUE(eventually([&] {
        return inbox.heard(
            {Notification::Kind::PropertyChanged, device->ref, device->ref, "offline"});
    }));
    // A fresh lookup sees the changed property.
    EXPECT_TRUE(client->findDevice("Echo Device")->offline);
}

TEST_F(LocalSystemTest, BadReferencesGiveErrors) {
    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device);
    const EntityInfo& open = *device->findEntity("Echo");
    auto port = client->createInputPort("in", inbox.reader());
    ASSERT_TRUE(port);

    EXPECT_EQ(client->findDevice("No Such Device").status(), Status::NotFound);
    // 4242 matches no object and *port + 7 is no port, so both give NotFound. Passing a
    // destination where a source belongs, or a source where a destination belongs, gives
    // WrongKind.
    EXPECT_EQ(client->connectSource(*port, 4242), Status::NotFound);
    EXPECT_EQ(client->connectSource(*port + 7, open.sources[0].ref), Status::NotFound);
    EXPECT_EQ(client->connectSource(*port, open.destinations[0].ref), Status::WrongKind);
    EXPECT_EQ(client->send(open.sources[0].ref, packetsOf({0x90, 0x3C, 0x64})), Status::WrongKind);
    EXPECT_EQ(client->send(4242, packetsOf({0x90, 0x3C, 0x64})), Status::NotFound);
    // An empty packet list and a null handler are rejected as InvalidArgument.
    EXPECT_EQ(client->send(open.destinations[0].ref, PacketList()), Status::InvalidArgument);
    EXPECT_EQ(client->createInputPort("x", nullptr).status(), Status::InvalidArgument);

    // A device that left the setup is gone for good.
    DriverHost& host = system.addDriver("MidiEchoDriver");
    // Removing the device sends DeviceRemoved. After that, its endpoints and its name both give
    // NotFound.
    ASSERT_EQ(host.removeDeviceFromSetup(device->ref), Status::Ok);
    EXPECT_TRUE(eventually([&] {
        return inbox.heard({Notification::Kind::DeviceRemoved, device->ref, device->ref, ""});
    }));
    EXPECT_EQ(client->send(open.destinations[0].ref, packetsOf({0x90, 0x3C, 0x64})),
              Status::NotFound);
    EXPECT_EQ(client->findDevice("Echo Device").status(), Status::NotFound);
}

TEST_F(LocalSystemTest, DriverFindsItsDeviceAgainInsteadOfMakingASecond) {
    DriverHost& host = system.addDriver("MidiEchoDriver");
    auto devices = host.driverDevices();
    ASSERT_EQ(devices.size(), 1u);
    // A second driver on the same host starts with the existing devices and must find "Echo
    // Device" among them rather than create one. The host's list and the client's device count
    // therefore stay unchanged.
    vnl::test::EchoDriver second(host);
    onIo([&] { second.start(host.driverDevices()); });
    EXPECT_EQ(host.driverDevices(), devices);
    EXPECT_EQ(host.findDriverDevice("Echo Device"), devices[0]);
    EXPECT_EQ(client->devices()->size(), 1u);
    // Stopped on the io loop, like the fixture's driver.
    onIo([&] { second.stop(); });
}

}  // namespace
}  // namespace vnl::midi
