// The driver runtime's roads: bytes from the unit to the I/O processor, MIDI to
// applications (at once and deferred), application MIDI before start, and the
// I/O processor hearing that the connection went down.

#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"

#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"

namespace vnl::driver_tests {
namespace {

using VNLMIDIDriverBaseTest = DriverBench;

TEST_F(VNLMIDIDriverBaseTest, BytesFromTheUnitReachTheIOProcessorInOrder) {
    sim.setIdentityReply({});
    buildDriver();
    startConnected();
    sim.send({0xBF, 0x12, 0x05});
    sim.send({0xBF, 0x13, 0x05});
    auto* recorder = onLoop([&] { return driver->recorder; });
    ASSERT_TRUE(eventually([&] { return recorder->inputSoFar().size() >= 6; }));
    EXPECT_EQ(recorder->inputSoFar(), (Bytes{0xBF, 0x12, 0x05, 0xBF, 0x13, 0x05}));
}

TEST_F(VNLMIDIDriverBaseTest, TheIOProcessorHearsWhenTheConnectionGoesDown) {
    buildDriver();
    startConnected();
    auto* recorder = onLoop([&] { return driver->recorder; });
    const int before = recorder->connectStateMessagesSoFar();
    sim.closeConnection();
    EXPECT_TRUE(eventually([&] { return recorder->connectStateMessagesSoFar() > before; }));
}

TEST_F(VNLMIDIDriverBaseTest, FlaggedMIDIBecomesOnePacketPerUnitUpToTheEndFlag) {
    buildDriver();
    startConnected();
    listenToPublicSource();
    // Note on (code 9), controller (code B), then code 0 ends the stream.
    const Bytes flagged = {0x09, 0x90, 0x3C, 0x7F, 0x0B, 0xB0, 0x07,
                           0x40, 0x00, 0x09, 0x80, 0x3C, 0x00};
    onLoop([&] { driver->MIDIToHost(flagged.data(), flagged.size()); });
    ASSERT_TRUE(eventually([&] { return !deliveriesSoFar().empty(); }));
    EXPECT_EQ(deliveriesSoFar().at(0),
              (std::vector<Bytes>{{0x90, 0x3C, 0x7F}, {0xB0, 0x07, 0x40}}));

    // A unit that claims more bytes than follow is not read past the end.
    const Bytes cut = {0x09, 0x90, 0x3C, 0x7F, 0x09, 0x90};
    onLoop([&] { driver->MIDIToHost(cut.data(), cut.size()); });
    ASSERT_TRUE(eventually([&] { return deliveriesSoFar().size() == 2; }));
    const std::vector<Bytes> onlyTheWholeUnit = {{0x90, 0x3C, 0x7F}};
    EXPECT_EQ(deliveriesSoFar().at(1), onlyTheWholeUnit);
}

TEST_F(VNLMIDIDriverBaseTest, DeferredResponsesLeaveTogetherWithTheNextOneThatFires) {
    buildDriver();
    startConnected();
    listenToPublicSource();
    const Bytes first = {0x09, 0x90, 0x01, 0x7F};
    const Bytes second = {0x09, 0x90, 0x02, 0x7F};
    onLoop([&] { driver->DeferResponse(first.data(), first.size(), false); });
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(deliveriesSoFar().empty());

    onLoop([&] { driver->DeferResponse(second.data(), second.size(), true); });
    ASSERT_TRUE(eventually([&] { return !deliveriesSoFar().empty(); }));
    const std::vector<std::vector<Bytes>> together = {{{0x90, 0x01, 0x7F}, {0x90, 0x02, 0x7F}}};
    EXPECT_EQ(deliveriesSoFar(), together);
}

TEST_F(VNLMIDIDriverBaseTest, ApplicationMIDIBeforeStartIsDropped) {
    buildDriver();
    midi::PacketList packets;
    packets.add(0, {0x90, 0x3C, 0x7F});
    EXPECT_EQ(glue->send(packets, 1), -1);
    EXPECT_EQ(onLoop([&] { return driver->IOProcessor(); }), nullptr);
}

}  // namespace
}  // namespace vnl::driver_tests
