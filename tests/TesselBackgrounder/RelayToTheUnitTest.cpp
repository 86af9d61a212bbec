// A relay client's bytes on their whole way: TCP client → agent (filter,
// 'VDat' records) → driver (filter, transport) → the unit simulator.

#include <gtest/gtest.h>

#include <memory>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryDomain.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/TesselBackgrounder/RelayPreferences.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/RunOn.h"
#include "tests/support/PrivateXdgFolders.h"

namespace relay_to_the_unit_test {

using namespace std::chrono_literals;
using vnl::fixtures::Bytes;
using vnl::fixtures::UnitSimulator;
using vnl::test::LoopbackClient;

constexpr std::uint8_t kManufacturer = VNL_Driver_Constants::kManufacturerID;
// A command of the 24-channel unit: no filter on the way holds it back.
constexpr std::uint8_t kUnit = 0x2D;
constexpr std::uint8_t kCommand = 0x01;
constexpr std::size_t kMessageSize = 13;
constexpr std::size_t kBurstMessages = 1000;

// Message i of the burst: 13 bytes, each message different.
Bytes BurstMessage(std::size_t i) {
    const auto high = static_cast<std::uint8_t>(i >> 7);
    const auto low = static_cast<std::uint8_t>(i & 0x7F);
    return {0xF0, kManufacturer, kUnit, kCommand, high, low, 0x01,
            0x02, 0x03,          0x04,  0x05,     low,  0xF7};
}

// The burst messages among what the unit received, in the order received.
std::vector<Bytes> BurstMessagesIn(const Bytes& received) {
    const Bytes head{0xF0, kManufacturer, kUnit, kCommand};
    std::vector<Bytes> found;
    for (std::size_t at = UnitSimulator::find(received, head); at != UnitSimulator::npos;
         at = UnitSimulator::find(received, head, at + 1)) {
        if (at + kMessageSize <= received.size())
            found.emplace_back(received.begin() + at, received.begin() + at + kMessageSize);
    }
    return found;
}

class RelayToTheUnitTest : public vnl::driver_tests::DriverBench {
  protected:
    RelayToTheUnitTest() {
        daw_.bundleId = "org.example.daw";
        agentLoop_.start();
        workspace_.bringToFront(daw_);
    }
    ~RelayToTheUnitTest() override {
        vnl::test::runOn(agentLoop_, [&] { agent_.reset(); });
        agentLoop_.stop();
        agentLoop_.join();
        destroyDriver();
    }

    // The agent serves a relay for the application in front on a free port.
    std::uint16_t startAgent() {
        const std::uint16_t port = LoopbackClient::freePort();
        preferences_.write(vnl::agent_tests::RelayPreferences(
            {{.signature = "????", .targetID = "daw-", .bundleID = daw_.bundleId, .port = port}}));
        vnl::test::runOn(agentLoop_, [&] {
            agent_ = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
                agentLoop_, clock_, nullptr, workspace_, pointer_, nullptr, &preferences_});
        });
        return port;
    }

    vnl::test_support::PrivateXdgFolders folders_;
    vnl::runloop::Executor agentLoop_;
    vnl::runloop::SteadyClock clock_;
    vnl::workspace::AppIdentity daw_;
    vnl::workspace::FakeWorkspace workspace_;
    vnl::prefs::MemoryDomain preferences_{"com.varnel.TesselQV"};
    vnl::events::RecordingEventSink pointer_;
    std::unique_ptr<CVNL_UserSpaceDriver> agent_;
};

TEST_F(RelayToTheUnitTest, ABurstInOneSendReachesTheUnitWholeAndInOrder) {
    startProductDriver();
    LoopbackClient client(startAgent());
    ASSERT_TRUE(client.connected());
    Bytes burst;
    std::vector<Bytes> messages;
    for (std::size_t i = 0; i < kBurstMessages; ++i) {
        messages.push_back(BurstMessage(i));
        burst.insert(burst.end(), messages.back().begin(), messages.back().end());
    }
    ASSERT_EQ(burst.size(), kBurstMessages * kMessageSize);

    ASSERT_TRUE(client.send(burst));
    EXPECT_TRUE(sim.waitForBytes(
        [](const Bytes& received) { return BurstMessagesIn(received).size() >= kBurstMessages; },
        10s))
        << BurstMessagesIn(sim.received()).size() << " of " << kBurstMessages << " arrived";
    EXPECT_EQ(BurstMessagesIn(sim.received()), messages);
}

// Only a client that writes far faster than the unit reads, for long, loses
// bytes, and the log says so.
TEST_F(RelayToTheUnitTest, AClientThatOutrunsTheUnitIsCutCountedAndTold) {
    startProductDriver();
    LoopbackClient client(startAgent());
    ASSERT_TRUE(client.connected());
    vnl::log::Capture log;
    sim.pauseReading();
    // Far more than the unit's socket, the driver's write ring and the
    // driver's port hold together.
    constexpr std::size_t kFlood = 40000;
    Bytes flood;
    for (std::size_t i = 0; i < kFlood; ++i) {
        const Bytes message = BurstMessage(i % kBurstMessages);
        flood.insert(flood.end(), message.begin(), message.end());
    }
    ASSERT_TRUE(client.send(flood));
    EXPECT_TRUE(vnl::test::eventually([&] { return log.contains("dropped so far"); }, 10s))
        << log.all();
    EXPECT_TRUE(log.contains("relay 'daw-'")) << log.all();
    sim.resumeReading();
}

}  // namespace relay_to_the_unit_test
