// A relay client's bytes on their whole way: TCP client → agent (filter,
// 'VDat' records) → driver (filter, transport) → the unit simulator. The
// client is slowed, never cut, while the unit is there. Whatever does not
// arrive — the unit hung up or reset the connection mid-burst, a newer
// client replaced this one, the keyset's application left the front — is
// what the agent's and the driver's logs say was dropped, to the byte.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/prefs/MemoryDomain.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/TesselBackgrounder/RelayPreferences.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/RelayBurst.h"
#include "tests/fixtures/RunOn.h"
#include "tests/support/DropLines.h"
#include "tests/support/PrivateXdgFolders.h"

namespace relay_to_the_unit_test {

using namespace std::chrono_literals;
using vnl::fixtures::Bytes;
using vnl::fixtures::UnitSimulator;
using vnl::test::LoopbackClient;
using namespace vnl::fixtures::relay_burst;

// A unit that holds little and reads slowly.
constexpr int kSlowUnitBuffer = 4096;
constexpr std::size_t kSlowUnitRate = 20'000;
// A sanitizer build on a busy two-core machine moves a megabyte in seconds.
constexpr auto kPatience = 120s;

// No drop line of the relay or of the driver's output: "events are dropped"
// and such are about something else.
bool NothingDropped(const vnl::log::Capture& log) {
    return !log.contains("for the unit dropped") && !log.contains("output to the unit");
}

// What the agent's and the driver's logs say the relay on that port lost on
// the way to the unit.
std::uint64_t LoggedDrops(const std::string& log, std::uint16_t port) {
    using vnl::test_support::DroppedAsLogged;
    const std::string agent = "relay 'daw-' (port " + std::to_string(port) + ")";
    return DroppedAsLogged(log, agent, "byte(s) for the unit") +
           DroppedAsLogged(log, "relay 'daw-'", "byte(s) for the unit");
}

// The burst's bytes that reached the unit, over all its connections.
std::size_t ArrivedBytes(const UnitSimulator& sim) {
    std::size_t bytes = 0;
    for (std::size_t connection = 0; connection < sim.connectionCount(); ++connection)
        bytes += BurstMessagesIn(sim.receivedOn(connection)).bytes();
    return bytes;
}

class RelayToTheUnitTest : public vnl::driver_tests::DriverBench {
  protected:
    explicit RelayToTheUnitTest(UnitSimulator::Options unit = {}) : DriverBench(std::move(unit)) {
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

    // The driver on the unit, and the agent serving a relay for the
    // application in front on a free port.
    std::uint16_t startBoth() {
        startProductDriver();
        const std::uint16_t port = LoopbackClient::freePort();
        relayPort_ = port;
        preferences_.write(vnl::agent_tests::RelayPreferences(
            {{.signature = "????", .targetID = "daw-", .bundleID = daw_.bundleId, .port = port}}));
        vnl::test::runOn(agentLoop_, [&] {
            agent_ = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
                agentLoop_, clock_, nullptr, workspace_, pointer_, nullptr, &preferences_});
        });
        return port;
    }

    // Sends a burst of that many messages in one send and waits until all of
    // it reached the unit, in order.
    void SendsWholeAndInOrder(std::size_t messages) {
        LoopbackClient client(startBoth());
        ASSERT_TRUE(client.connected());
        const Bytes burst = Burst(messages);
        const auto begun = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.send(burst));
        BurstIn arrived;
        EXPECT_TRUE(vnl::test::eventually(
            [&] {
                if (sim.receivedSize() < burst.size())
                    return false;
                arrived = BurstMessagesIn(sim.received());
                return arrived.messages.size() >= messages;
            },
            kPatience))
            << arrived.messages.size() << " of " << messages << " arrived";
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        std::cout << messages << " messages reached the unit in " << seconds << " s\n";
        EXPECT_TRUE(arrived.wholeAndInOrder(messages));
        EXPECT_TRUE(NothingDropped(log_)) << log_.all();
    }

    // Sends a burst of that many messages; a quarter of the way through
    // something happens to the unit or to the client. What was sent and did
    // not arrive is what the logs say was dropped.
    void LosesOnlyWhatTheLogCounts(std::size_t messages,
                                   const std::function<void()>& midway) {
        auto client = std::make_unique<LoopbackClient>(startBoth());
        ASSERT_TRUE(client->connected());
        const Bytes burst = Burst(messages);
        std::thread sender([&] { EXPECT_TRUE(client->send(burst)); });
        EXPECT_TRUE(vnl::test::eventually([&] { return sim.receivedSize() > burst.size() / 4; },
                                          kPatience));
        midway();
        sender.join();
        client.reset();

        const auto accounted = [&] {
            return ArrivedBytes(sim) + LoggedDrops(log_.all(), relayPort_);
        };
        // Bytes on their way when the unit reset the connection may have
        // been read by it or not: they are named apart, never as dropped.
        const auto notKnown = [&] {
            return vnl::test_support::CountedAsLogged(log_.all(), "the connection to the unit",
                                                      "byte(s) written",
                                                      "not known to have arrived", "these");
        };
        EXPECT_TRUE(vnl::test::eventually(
            [&] { return accounted() + notKnown() >= burst.size(); }, kPatience))
            << "sent " << burst.size() << ", arrived " << ArrivedBytes(sim)
            << ", logged as dropped " << LoggedDrops(log_.all(), relayPort_)
            << ", as not known to have arrived " << notKnown() << "\n"
            << log_.all();
        // The closing lines, when they come, tell nothing twice.
        std::this_thread::sleep_for(vnl::log::DropReport::Timing{}.quiet + 500ms);
        EXPECT_LE(accounted(), burst.size()) << log_.all();
        EXPECT_GE(accounted() + notKnown(), burst.size()) << log_.all();
    }

    void unitHangsUpMidway(std::size_t messages) {
        LosesOnlyWhatTheLogCounts(messages, [&] { sim.hangUp(); });
        EXPECT_GE(sim.connectionCount(), 2u);
    }

    vnl::log::Capture log_;
    vnl::test_support::PrivateXdgFolders folders_;
    vnl::runloop::Executor agentLoop_;
    vnl::runloop::SteadyClock clock_;
    std::uint16_t relayPort_ = 0;
    vnl::workspace::AppIdentity daw_;
    vnl::workspace::FakeWorkspace workspace_;
    vnl::prefs::MemoryDomain preferences_{"com.varnel.TesselQV"};
    vnl::events::RecordingEventSink pointer_;
    std::unique_ptr<CVNL_UserSpaceDriver> agent_;
};

TEST_F(RelayToTheUnitTest, ABurstOfTenThousandMessagesArrivesWholeAndInOrder) {
    SendsWholeAndInOrder(10'000);
}

TEST_F(RelayToTheUnitTest, ABurstOfAHundredThousandMessagesArrivesWholeAndInOrder) {
    SendsWholeAndInOrder(100'000);
}

class SlowUnitRelayTest : public RelayToTheUnitTest {
  protected:
    SlowUnitRelayTest()
        : RelayToTheUnitTest(
              {.receiveBufferBytes = kSlowUnitBuffer, .readBytesPerSecond = kSlowUnitRate}) {}
};

// The unit takes 20 KB a second: the client is held back to that pace (it
// cannot get further ahead of the unit than the buffers on the way hold) and
// loses nothing.
TEST_F(SlowUnitRelayTest, AClientFasterThanTheUnitIsSlowedAndLosesNothing) {
    // Far more than every buffer between the client and the unit holds
    // (measured: 160 KB, most of it the kernel's on the client's side).
    constexpr std::size_t kMessages = 20'000;
    constexpr std::size_t kMostOnTheWay = 200'000;
    constexpr int kClientSendBuffer = 4096;
    LoopbackClient client(startBoth(), 0, kClientSendBuffer);
    ASSERT_TRUE(client.connected());
    const Bytes burst = Burst(kMessages);
    std::size_t sent = 0;
    std::size_t furthestAhead = 0;
    while (sent < burst.size()) {
        sent += client.sendSome(std::span(burst).subspan(sent), 100ms);
        const std::size_t received = sim.receivedSize();
        furthestAhead = std::max(furthestAhead, sent > received ? sent - received : 0);
    }
    EXPECT_LT(furthestAhead, kMostOnTheWay) << "the client was not held back";
    BurstIn arrived;
    EXPECT_TRUE(vnl::test::eventually(
        [&] {
            arrived = BurstMessagesIn(sim.received());
            return arrived.messages.size() >= kMessages;
        },
        kPatience))
        << arrived.messages.size() << " of " << kMessages << " arrived";
    EXPECT_TRUE(arrived.wholeAndInOrder(kMessages));
    EXPECT_TRUE(NothingDropped(log_)) << log_.all();
}

// The unit goes away in the middle of a burst and comes back: what it did not
// get is exactly what the log says was dropped.
TEST_F(SlowUnitRelayTest, AUnitThatLeavesMidBurstGetsAllButWhatTheLogCounts) {
    unitHangsUpMidway(6'000);
}

// The same while a unit that reads at full speed takes a large burst.
TEST_F(RelayToTheUnitTest, AUnitThatLeavesMidFloodGetsAllButWhatTheLogCounts) {
    unitHangsUpMidway(100'000);
}

// The unit resets the connection mid-flood: what the driver's socket still
// held then is lost with it, and counted.
TEST_F(RelayToTheUnitTest, AUnitThatResetsMidFloodGetsAllButWhatTheLogCounts) {
    LosesOnlyWhatTheLogCounts(100'000, [&] { sim.resetConnection(); });
    EXPECT_GE(sim.connectionCount(), 2u);
}

// The same with a unit that reads slowly, so the driver's socket is full
// when the reset comes.
TEST_F(SlowUnitRelayTest, AUnitThatResetsMidBurstGetsAllButWhatTheLogCounts) {
    LosesOnlyWhatTheLogCounts(6'000, [&] { sim.resetConnection(); });
    EXPECT_GE(sim.connectionCount(), 2u);
}

// A second application connects to the relay mid-burst and replaces the
// first: what the first had sent that did not reach the unit (waiting in
// the agent, in its socket, still coming) is counted under the relay.
TEST_F(RelayToTheUnitTest, AReplacedClientsBurstArrivesOrIsCounted) {
    std::unique_ptr<LoopbackClient> second;
    LosesOnlyWhatTheLogCounts(100'000, [&] {
        second = std::make_unique<LoopbackClient>(relayPort_);
        ASSERT_TRUE(second->connected());
    });
    EXPECT_TRUE(log_.contains("was replaced by a newer connection")) << log_.all();
}

// The keyset's application leaves the front mid-burst: the rest of the
// burst is passed over, and counted.
TEST_F(RelayToTheUnitTest, ABurstWhoseApplicationLeavesTheFrontArrivesOrIsCounted) {
    vnl::workspace::AppIdentity other;
    other.bundleId = "org.example.other";
    LosesOnlyWhatTheLogCounts(100'000, [&] {
        vnl::test::runOn(agentLoop_, [&] { workspace_.bringToFront(other); });
    });
    EXPECT_TRUE(log_.contains("the keyset's application is not in front")) << log_.all();
}

// Each message is judged on its own and what is lost is counted as the
// client sent it: system-exclusive messages the unit must not get before,
// between and after notes, a switch state repeated with running status, and
// notes sent with running status while the keyset's application is not in
// front.
TEST_F(RelayToTheUnitTest, EveryByteTheClientSendsArrivesOrIsCountedAsSent) {
    LoopbackClient client(startBoth());
    ASSERT_TRUE(client.connected());
    const Bytes note{0x90, 0x3C, 0x7F};
    const Bytes universal{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
    const Bytes foreign{0xF0, 0x43, 0x10, 0x01, 0xF7};
    const Bytes switchOn{0xBF, 0x12, 0x05};
    const Bytes repeated{0x12, 0x05, 0x12, 0x05};
    const auto joined = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const Bytes sent = joined({universal, note, note, foreign, note, switchOn, repeated, foreign});
    ASSERT_TRUE(client.send(sent));
    const Bytes arrives = joined({note, note, note, switchOn});
    ASSERT_TRUE(sim.waitForSequence(arrives, kPatience)) << log_.all();
    const auto dropped = [&] { return LoggedDrops(log_.all(), relayPort_); };
    const std::uint64_t lost = sent.size() - arrives.size();
    EXPECT_TRUE(vnl::test::eventually([&] { return dropped() >= lost; }, kPatience))
        << "logged " << dropped() << " of " << lost << "\n"
        << log_.all();
    EXPECT_TRUE(log_.contains("a universal system-exclusive message")) << log_.all();
    EXPECT_TRUE(log_.contains("another maker's system-exclusive message")) << log_.all();

    vnl::workspace::AppIdentity other;
    other.bundleId = "org.example.other";
    vnl::test::runOn(agentLoop_, [&] { workspace_.bringToFront(other); });
    const Bytes notes{0x90, 0x3C, 0x7F, 0x3D, 0x7F, 0x3E, 0x7F};
    ASSERT_TRUE(client.send(notes));
    EXPECT_TRUE(vnl::test::eventually([&] { return dropped() >= lost + notes.size(); }, kPatience))
        << "logged " << dropped() << " of " << lost + notes.size() << "\n"
        << log_.all();
    // The closing lines, when they come, tell nothing twice.
    std::this_thread::sleep_for(vnl::log::DropReport::Timing{}.quiet + 500ms);
    EXPECT_EQ(dropped(), lost + notes.size()) << log_.all();
}

}  // namespace relay_to_the_unit_test
