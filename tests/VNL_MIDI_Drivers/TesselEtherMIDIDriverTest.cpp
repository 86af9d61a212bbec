// The product driver against the unit simulator: its MIDI device, start and
// stop, on line and off line, the identity request and what Output lets through.

#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "platform/midi/Client.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Bounds.h"

namespace vnl::driver_tests {
namespace {

// Adds a device listing, taken through a separate client, to the bench's simulator and driver
// helpers.
class TesselEtherMIDIDriverTest : public DriverBench {
  protected:
    // Opens its own 'observer' client on the bench's system and executor and lists all of its
    // devices. A failed listing records a test failure and yields an empty list.
    std::vector<midi::DeviceInfo> devices() {
        auto client = system.openClient("observer", executor);
        auto all = client->devices();
        EXPECT_TRUE(all.ok());
        return all.ok() ? all.value() : std::vector<midi::DeviceInfo>{};
    }
};

TEST_F(TesselEtherMIDIDriverTest, StartPublishesTheDeviceWithAPrivateAndAPublicEntity) {
    sim.refuseConnections();  // hold the driver off line to see the state before connecting
    buildDriver();
    start();
    // With connections refused the driver cannot come on line, so offline reads 1 right after
    // start.
    EXPECT_EQ(offline(), 1);

    const auto all = devices();
    // Exactly one device is expected, so starting must not publish a second one.
    ASSERT_EQ(all.size(), 1u);
    const midi::DeviceInfo& device = all[0];
    EXPECT_EQ(device.name, "Tessel Ethernet");
    EXPECT_EQ(device.model, "Tessel Ethernet");
    EXPECT_EQ(device.manufacturer, "Varnel");
    ASSERT_EQ(device.entities.size(), 2u);
    const auto& privateEntity = device.entities[0];
    const auto& publicEntity = device.entities[1];
    EXPECT_EQ(privateEntity.name, "Private");
    EXPECT_TRUE(privateEntity.isPrivate);
    EXPECT_EQ(publicEntity.name, "Tessel");
    EXPECT_FALSE(publicEntity.isPrivate);
    // Both entities are not embedded, and each has one source and one destination.
    for (const auto* entity : {&privateEntity, &publicEntity}) {
        EXPECT_FALSE(entity->embedded);
        EXPECT_EQ(entity->sources.size(), 1u);
        EXPECT_EQ(entity->destinations.size(), 1u);
    }
}

TEST_F(TesselEtherMIDIDriverTest, OnConnectTheDeviceGoesOnLineAndTheIdentityRequestLeaves) {
    buildDriver();
    startConnected();
    // The identity request must reach the simulator. Afterwards the driver, asked through onLoop,
    // must report being both connected and ready to write.
    EXPECT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));
    EXPECT_TRUE(onLoop([&] { return driver->IsConnected() && driver->OkayToWrite(); }));
}

// A real unit answers after milliseconds, while the driver's timer work runs
// every 25 ms: the unit is still asked once per connection, the first one and
// a reconnection alike, and told once to enter host mode.
TEST_F(TesselEtherMIDIDriverTest, TheUnitIsAskedOncePerConnectionWhateverItsAnswerDelay) {
    // The host-mode command, matched as a whole byte sequence, which must arrive exactly once per
    // connection.
    const Bytes hostMode{0xF0, VNL_Driver_Constants::kManufacturerID, 0x25, 0x02,
                         0x01, 0x01, 0x00, 0x00, 0xF7};
    // Counts how often sequence occurs in all. Each search resumes one byte after the last match,
    // so overlapping matches count too.
    const auto countIn = [](const Bytes& all, const Bytes& sequence) {
        std::size_t count = 0;
        for (std::size_t at = UnitSimulator::find(all, sequence); at != UnitSimulator::npos;
             at = UnitSimulator::find(all, sequence, at + 1)) {
            ++count;
        }
        return count;
    };
    // Long enough for a few runs of the timer work after the answer.
    constexpr auto kAfterTheAnswer = 150ms;
    for (const auto delay : {0ms, 5ms, 20ms, 100ms}) {
        SCOPED_TRACE("answered after " + std::to_string(delay.count()) + " ms");
        sim.setAnswerDelay(delay);
        // Connection numbers carry over between iterations, so this iteration's first index is
        // read before the driver starts.
        const std::size_t first = sim.connectionCount();
        startProductDriver();
        std::this_thread::sleep_for(delay + kAfterTheAnswer);
        // Closing forces a reconnection. Waiting for first + 2 connections means both the original
        // and the reconnection have been made.
        sim.closeConnection();
        ASSERT_TRUE(sim.waitForConnections(first + 2, ::vnl::test::kEventBound));
        // Host mode on the second connection shows identification repeated. The following sleep
        // gives any duplicate request time to arrive before counting.
        ASSERT_TRUE(eventually([&] { return countIn(sim.receivedOn(first + 1), hostMode) > 0; }))
            << "the unit was not identified again";
        std::this_thread::sleep_for(delay + kAfterTheAnswer);
        for (const std::size_t connection : {first, first + 1}) {
            const Bytes sent = sim.receivedOn(connection);
            EXPECT_EQ(countIn(sent, UnitSimulator::identityRequest()), 1u)
                << "connection " << connection - first;
            EXPECT_EQ(countIn(sent, hostMode), 1u) << "connection " << connection - first;
        }
        // Destroying the driver lets the next delay begin with a fresh one.
        destroyDriver();
    }
}

TEST_F(TesselEtherMIDIDriverTest, ADeviceAlreadyInTheSetupIsReusedAndMarkedOffline) {
    buildDriver();
    startConnected();
    const auto first = device();
    destroyDriver();

    sim.refuseConnections();
    buildDriver();
    start();
    // The rebuilt driver cannot connect, yet it finds the device left from before, reuses it and
    // marks it offline instead of adding another.
    EXPECT_EQ(device(), first);
    EXPECT_EQ(offline(), 1);
    EXPECT_EQ(devices().size(), 1u);
}

TEST_F(TesselEtherMIDIDriverTest, OfflineFollowsTheConnectionAndStopKeepsTheDevice) {
    buildDriver();
    startConnected();
    ASSERT_TRUE(sim.waitForConnections(1, ::vnl::test::kEventBound));

    // Refusing before closing keeps the driver from reconnecting at once, so the offline state can
    // be seen.
    sim.refuseConnections();
    sim.closeConnection();
    EXPECT_TRUE(eventually([&] { return offline() == 1; }));
    EXPECT_FALSE(onLoop([&] { return driver->IsConnected(); }));

    ASSERT_TRUE(sim.acceptConnections());
    EXPECT_TRUE(eventually([&] { return offline() == 0; }, ::vnl::test::kEventBound));

    // Stopping marks the device offline and disconnects it, but leaves it in the device list; the
    // driver also drops its transport.
    glue->stop();
    EXPECT_EQ(offline(), 1);
    EXPECT_TRUE(sim.waitForDisconnect(2s));
    EXPECT_EQ(devices().size(), 1u);
    EXPECT_EQ(onLoop([&] { return driver->Transport(); }), nullptr);
}

TEST_F(TesselEtherMIDIDriverTest, OutputLetsOnlyTheMakersSystemExclusiveThrough) {
    buildDriver();
    startConnected();
    ASSERT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));
    // Clearing after the identity request leaves only the bytes sent by the Output calls below.
    sim.clearReceived();

    const Bytes universal = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const Bytes loneStart = {0xF0};
    // Output returns 0 for every input here, so only what reaches the simulator tells dropped
    // messages from forwarded ones.
    EXPECT_EQ(output(universal), 0);
    EXPECT_EQ(output(loneStart), 0);
    EXPECT_EQ(output({}), 0);
    const Bytes ours = {0xF0, 0x7D, 0x25, 0x03, 0xF7};
    const Bytes controller = {0xBF, 0x12, 0x05};
    EXPECT_EQ(output(ours), 0);
    EXPECT_EQ(output(controller), 0);

    // Only the 0x7D system exclusive and the controller message may arrive, in send order. The
    // universal message, the lone 0xF0 and the empty input are dropped.
    Bytes expected = ours;
    expected.insert(expected.end(), controller.begin(), controller.end());
    ASSERT_TRUE(sim.waitForBytes([&](const Bytes& b) { return b.size() >= expected.size(); },
                                 ::vnl::test::kEventBound));
    EXPECT_EQ(sim.received(), expected);
}

TEST_F(TesselEtherMIDIDriverTest, NothingIsWrittenWhileTheHostSleeps) {
    buildDriver();
    startConnected();
    ASSERT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));
    sim.clearReceived();

    // While asleep, Output still returns 0 but writes nothing. The final check, that only the
    // second note arrived, shows the first was dropped rather than delayed.
    powerSource->notify(power::PowerNotice::WillSleep);
    ASSERT_TRUE(eventually([&] { return onLoop([&] { return driver->IsHostSleeping(); }); }));
    EXPECT_EQ(output({0x90, 0x01, 0x7F}), 0);
    // The ready flag alone: the sleep state is Output's business.
    EXPECT_TRUE(onLoop([&] { return driver->OkayToWrite(); }));

    powerSource->notify(power::PowerNotice::HasPoweredOn);
    ASSERT_TRUE(eventually([&] { return !onLoop([&] { return driver->IsHostSleeping(); }); }));
    EXPECT_EQ(output({0x90, 0x02, 0x7F}), 0);
    ASSERT_TRUE(
        sim.waitForBytes([](const Bytes& b) { return b.size() >= 3; }, ::vnl::test::kEventBound));
    EXPECT_EQ(sim.received(), (Bytes{0x90, 0x02, 0x7F}));
}

TEST_F(TesselEtherMIDIDriverTest, ASecondStartReusesTheIOProcessor) {
    buildDriver();
    startConnected();
    auto* first = onLoop([&] { return driver->IOProcessor(); });
    ASSERT_NE(first, nullptr);
    // Records the master timer's client count so the second start can be checked for adding no
    // clients.
    const auto clients = onLoop([&] { return driver->Context().MasterTimer()->ClientCount(); });

    glue->stop();
    startConnected();
    EXPECT_EQ(onLoop([&] { return driver->IOProcessor(); }), first);
    EXPECT_EQ(onLoop([&] { return driver->Context().MasterTimer()->ClientCount(); }), clients);
    // The identity request must be seen twice in total, once for each start.
    EXPECT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), 2s, 2));
}

}  // namespace
}  // namespace vnl::driver_tests
