// One relay server over real loopback sockets, the replaced client's wait
// stepped by the test: what a client sent is handed on or counted, to the
// byte, however it is ended — also what still waits unread in its socket
// then, however many connections come at once, and whatever of it is no
// MIDI. The relay's connection lines, held back or not, are all told.

#include "TesselBackgrounder/CSocketServer.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "platform/log/Log.h"
#include "platform/runloop/ManualClock.h"
#include "platform/runloop/ManualScheduler.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/RunOn.h"
#include "tests/support/DropLines.h"
#include "tests/support/LimitedLines.h"

namespace socket_server_test {

using vnl::test::eventually;
using vnl::test::LoopbackClient;
using Bytes = LoopbackClient::Bytes;
using namespace std::chrono_literals;

constexpr std::uint32_t kEditor = vnl::common::FourCharCode("Edit");
// Fits unread in the agent's socket of the client.
constexpr std::size_t kUnread = CClientState::kReceiveBufferSize / 2;
constexpr std::uint8_t kTimingClock = 0xF8;
// A slow unit's backlog: far more than the agent's socket holds.
constexpr std::size_t kBacklog = 2600 * 1024;
// A sanitizer build on a loaded machine reads a backlog in seconds.
constexpr auto kPatience = 60s;
const Bytes kSwitchOn{0xBF, 0x12, 0x05};

// A server whose driver takes everything.
class RelayBench : public ::testing::Test {
  protected:
    template <class Work>
    auto onLoop(Work work) {
        return vnl::test::runOn(executor_, std::move(work));
    }

    RelayBench() {
        executor_.start();
        onLoop([&] {
            server_ = std::make_unique<CSocketServer>(
                CSocketServer::Context{
                    executor_, timers_,
                    [this](const CSocketServer&, std::span<const std::uint8_t> bytes) {
                        if (!driverTakes_)
                            return CClientState::Delivery::Later;
                        handed_ += bytes.size();
                        return CClientState::Delivery::Taken;
                    }},
                kEditor, "com.example.editor", port_);
        });
    }
    ~RelayBench() override {
        closeRelay();
        executor_.stop();
        executor_.join();
    }

    void closeRelay() {
        onLoop([&] { server_.reset(); });
    }

    // Handed to the driver and counted as dropped for the unit.
    std::size_t accounted() {
        return onLoop([&] { return handed_ + (server_ ? server_->DroppedForTheUnit() : 0); });
    }
    std::string relay() const { return "relay 'Edit' (port " + std::to_string(port_) + ")"; }
    // What the relay's drop lines add up to.
    std::uint64_t droppedAsLogged() const {
        return vnl::test_support::DroppedAsLogged(log_.all(), relay(), "byte(s) for the unit");
    }
    // The relay's connection lines, written or counted as held back.
    std::uint64_t connectionLinesTold() const {
        return vnl::test_support::LimitedLinesTold(
            log_.all(), relay(),
            R"(127\.0\.0\.1:\d+ (connected|replaces|disconnected|waited to be served))"
            R"(|\d+ replaced connections are still read)");
    }

    const std::uint16_t port_ = LoopbackClient::freePort();
    vnl::log::Capture log_;
    vnl::runloop::Executor executor_;
    vnl::runloop::ManualClock clock_;
    vnl::runloop::ManualScheduler timers_{clock_};  // used on the loop only
    std::size_t handed_ = 0;                        // on the loop
    bool driverTakes_ = true;                       // on the loop: else a unit that never reads
    std::unique_ptr<CSocketServer> server_;
};

// How the replaced client is ended.
enum class Ending { WaitRunsOut, ThirdConnection };

class CSocketServerTest : public RelayBench, public ::testing::WithParamInterface<Ending> {};

TEST_P(CSocketServerTest, WhatAReplacedClientLeftUnreadIsCountedWhenItIsEnded) {
    LoopbackClient first(port_);
    const Bytes message{0xBF, 0x12, 0x05};
    ASSERT_TRUE(first.send(message));
    ASSERT_TRUE(eventually([&] { return accounted() == message.size(); }));
    LoopbackClient second(port_);
    ASSERT_TRUE(eventually([&] { return onLoop([&] { return server_->HasRetiredClient(); }); }));

    // The loop reads nothing while it runs this: the bytes wait in the
    // agent's socket when the replaced client is ended (a third connection
    // is accepted once the loop runs on).
    const Bytes unread(kUnread, kTimingClock);
    std::unique_ptr<LoopbackClient> third;
    onLoop([&] {
        if (GetParam() == Ending::ThirdConnection)
            third = std::make_unique<LoopbackClient>(port_);
        ASSERT_TRUE(first.send(unread));
        ASSERT_TRUE(eventually([&] { return first.unacknowledged() == 0; }));
        if (GetParam() == Ending::WaitRunsOut)
            timers_.advance(CSocketServer::kRetiredClientWait);
    });

    const std::size_t sent = message.size() + unread.size();
    EXPECT_TRUE(eventually([&] { return accounted() == sent; }))
        << "sent " << sent << ", handed on and counted " << accounted();
    // The closing lines add up to the same.
    closeRelay();
    EXPECT_EQ(droppedAsLogged(), unread.size()) << log_.all();
    EXPECT_TRUE(log_.contains("was replaced by a newer connection")) << log_.all();
}

using RelayAccountingTest = RelayBench;

// The filter keeps repeats and switches the unit does not hear from the unit;
// every byte it holds back is in the relay's drop lines with its reason.
TEST_F(RelayAccountingTest, WhatTheFilterHoldsBackIsCountedWithItsReason) {
    const Bytes switchOn{0xBF, 0x12, 0x05};
    const Bytes unheardSwitch{0xBF, 0x12, 0x08};
    const Bytes digits{0xF0, VNL_Driver_Constants::kManufacturerID, 0x25, 'I', 1, 2, 3, 4, 5, 6, 7, 8, 0xF7};
    Bytes stream;
    constexpr int kRepeats = 1000;
    for (int i = 0; i < kRepeats; ++i) {
        for (const Bytes* message : {&switchOn, &unheardSwitch, &digits})
            stream.insert(stream.end(), message->begin(), message->end());
    }
    LoopbackClient client(port_);
    ASSERT_TRUE(client.send(stream));
    EXPECT_TRUE(eventually([&] { return accounted() == stream.size(); }))
        << "sent " << stream.size() << ", handed on and counted " << accounted();
    EXPECT_EQ(onLoop([&] { return handed_; }), switchOn.size() + digits.size());

    closeRelay();
    EXPECT_EQ(droppedAsLogged(), stream.size() - switchOn.size() - digits.size()) << log_.all();
    EXPECT_TRUE(log_.contains("they repeat a state the unit already shows")) << log_.all();
    EXPECT_TRUE(log_.contains("they are for switches of the unit that do not answer MIDI"))
        << log_.all();
}

// A client's backlog waits in its own socket while the unit takes nothing;
// two newer connections come a millisecond apart. The first client is read
// on to its end all the same: every byte it sent is counted.
TEST_F(RelayAccountingTest, AThirdConnectionAMillisecondLaterLosesNoBacklogUncounted) {
    onLoop([&] { driverTakes_ = false; });
    LoopbackClient first(port_);
    const Bytes backlog(2 * 1024 * 1024, kTimingClock);
    const std::size_t sent = first.sendSome(backlog, 200ms);
    ASSERT_GT(sent, static_cast<std::size_t>(CClientState::kReceiveBufferSize));
    LoopbackClient second(port_);
    std::this_thread::sleep_for(1ms);
    LoopbackClient third(port_);
    EXPECT_TRUE(eventually([&] { return accounted() == sent; }, ::vnl::test::kEventBound))
        << "sent " << sent << ", counted " << accounted();
    closeRelay();
    EXPECT_EQ(droppedAsLogged(), sent) << log_.all();
    EXPECT_TRUE(log_.contains("replaces")) << log_.all();
}

// What is no whole MIDI message is kept from the unit and counted in bytes
// under what it is.
TEST_F(RelayAccountingTest, BytesThatAreNoMIDIAreCountedUnderWhatTheyAre) {
    Bytes tooLong(CMessageFilter::kMaxMessageSize + 8, 0x01);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    const Bytes stray{0x3C};
    const Bytes cutShort{0xF0, 0x7D, 0x25, 0x01, 0x02};
    const Bytes strayEnd{0xF7};
    Bytes stream;
    for (const Bytes& part : {stray, kSwitchOn, cutShort, kSwitchOn, strayEnd, tooLong})
        stream.insert(stream.end(), part.begin(), part.end());
    LoopbackClient client(port_);
    ASSERT_TRUE(client.send(stream));
    EXPECT_TRUE(eventually([&] { return accounted() == stream.size(); }, kPatience))
        << "sent " << stream.size() << ", handed on and counted " << accounted();
    EXPECT_EQ(onLoop([&] { return handed_; }), kSwitchOn.size());

    closeRelay();
    EXPECT_EQ(droppedAsLogged(), stream.size() - kSwitchOn.size()) << log_.all();
    for (const char* why :
         {"not MIDI: a data byte without a status", "a message cut short by the next status byte",
          "not MIDI: an end of system-exclusive without its start",
          "a system-exclusive message longer than 4096 bytes"})
        EXPECT_TRUE(log_.contains(why)) << why << "\n" << log_.all();
}

// A client leaves a slow unit's backlog in its own socket; many connections
// follow within milliseconds, each retiring the one before. The first client
// is read to its end whatever their number, and every byte sent is handed
// on or counted; every connection line is written or counted as held back,
// under the relay's name.
class QuickConnectionsTest : public RelayBench, public ::testing::WithParamInterface<int> {};

TEST_P(QuickConnectionsTest, EveryByteOfABacklogAndOfEachConnectionIsHandedOnOrCounted) {
    onLoop([&] { driverTakes_ = false; });
    LoopbackClient first(port_);
    const Bytes backlog(kBacklog, kTimingClock);
    std::size_t sent = first.sendSome(backlog, 200ms);
    ASSERT_GT(sent, static_cast<std::size_t>(CClientState::kReceiveBufferSize));
    onLoop([&] { driverTakes_ = true; });

    std::vector<std::unique_ptr<LoopbackClient>> quick;
    for (int i = 0; i < GetParam(); ++i) {
        quick.push_back(std::make_unique<LoopbackClient>(port_));
        ASSERT_TRUE(quick.back()->send(kSwitchOn));
        sent += kSwitchOn.size();
    }
    EXPECT_TRUE(eventually([&] { return accounted() == sent; }, kPatience))
        << "sent " << sent << ", handed on and counted " << accounted();
    const std::size_t handed = onLoop([&] { return handed_; });
    closeRelay();
    EXPECT_EQ(droppedAsLogged() + handed, sent) << log_.all();
    // One connected, each other connection replaced the one before.
    EXPECT_EQ(connectionLinesTold(), static_cast<std::uint64_t>(GetParam()) + 1) << log_.all();
    std::cout << GetParam() << " quick connections: sent " << sent << " B, handed on " << handed
              << " B, counted " << droppedAsLogged() << " B; connection lines told "
              << connectionLinesTold() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Connections, QuickConnectionsTest, ::testing::Values(9, 12, 20));

// More replaced connections than are read on at once: the newest wait in
// the kernel's queue, with what they sent, until a replaced one ends; those
// still waiting when the relay closes are counted then.
TEST_F(RelayAccountingTest, ConnectionsBeyondThoseReadOnWaitAndLoseNothingUncounted) {
    constexpr std::size_t kServed = CSocketServer::kMaxRetiredClients + 1;
    constexpr std::size_t kWaiting = 3;
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (std::size_t i = 0; i < kServed + kWaiting; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(port_));
        ASSERT_TRUE(clients.back()->send(kSwitchOn));
    }
    const std::size_t sent = clients.size() * kSwitchOn.size();
    ASSERT_TRUE(eventually([&] { return accounted() == kServed * kSwitchOn.size(); }, kPatience))
        << "handed on and counted " << accounted();
    EXPECT_EQ(onLoop([&] { return server_->RetiredClientCount(); }),
              CSocketServer::kMaxRetiredClients);

    // A replaced one closes: a waiting one is served, and the relay is
    // full again. Twice.
    for (std::size_t closed = 1; closed <= 2; ++closed) {
        clients[closed - 1].reset();
        EXPECT_TRUE(eventually(
            [&] { return accounted() == (kServed + closed) * kSwitchOn.size(); }, kPatience))
            << "handed on and counted " << accounted();
        EXPECT_TRUE(eventually([&] {
            return onLoop([&] { return server_->RetiredClientCount(); }) ==
                   CSocketServer::kMaxRetiredClients;
        }));
    }

    const std::size_t handed = onLoop([&] { return handed_; });
    closeRelay();
    EXPECT_EQ(droppedAsLogged() + handed, sent) << log_.all();
    EXPECT_TRUE(log_.contains("waited to be served when the relay closed")) << log_.all();
    // Each connection served, each time the relay was full, and the one
    // still waiting.
    EXPECT_EQ(connectionLinesTold(), kServed + 2 + 3 + (kWaiting - 2)) << log_.all();
}

// Connections in quick succession and the relay closed right after: the
// lines its limit held back are told as it closes, none lost.
TEST_F(RelayAccountingTest, ConnectionLinesHeldBackAreToldWhenTheRelayCloses) {
    constexpr std::size_t kConnections = 12;
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (std::size_t i = 0; i < kConnections; ++i) {
        clients.push_back(std::make_unique<LoopbackClient>(port_));
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(eventually(
        [&] {
            return onLoop([&] { return server_->RetiredClientCount(); }) == kConnections - 1;
        },
        kPatience));
    closeRelay();
    EXPECT_EQ(connectionLinesTold(), kConnections) << log_.all();
    EXPECT_TRUE(log_.contains("similar lines suppressed over")) << log_.all();
}

INSTANTIATE_TEST_SUITE_P(Endings, CSocketServerTest,
                         ::testing::Values(Ending::WaitRunsOut, Ending::ThirdConnection),
                         [](const auto& ending) {
                             return ending.param == Ending::WaitRunsOut ? "WaitRunsOut"
                                                                        : "ThirdConnection";
                         });

}  // namespace socket_server_test
