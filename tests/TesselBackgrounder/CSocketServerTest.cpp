// One relay server over real loopback sockets, the replaced client's wait
// stepped by the test: what a replaced client sent is handed on or counted,
// to the byte, however it is ended — also what still waits unread in its
// socket then.

#include "TesselBackgrounder/CSocketServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "platform/log/Log.h"
#include "platform/runloop/ManualClock.h"
#include "platform/runloop/ManualScheduler.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/RunOn.h"
#include "tests/support/DropLines.h"

namespace socket_server_test {

using vnl::test::eventually;
using vnl::test::LoopbackClient;
using Bytes = LoopbackClient::Bytes;
using namespace std::chrono_literals;

constexpr std::uint32_t kEditor = vnl::common::FourCharCode("Edit");
// Fits unread in the agent's socket of the client.
constexpr std::size_t kUnread = CClientState::kReceiveBufferSize / 2;
constexpr std::uint8_t kTimingClock = 0xF8;

// How the replaced client is ended.
enum class Ending { WaitRunsOut, ThirdConnection };

class CSocketServerTest : public ::testing::TestWithParam<Ending> {
  protected:
    template <class Work>
    auto onLoop(Work work) {
        return vnl::test::runOn(executor_, std::move(work));
    }

    // A server whose driver takes everything.
    CSocketServerTest() {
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
    ~CSocketServerTest() override {
        onLoop([&] { server_.reset(); });
        executor_.stop();
        executor_.join();
    }

    // Handed to the driver and counted as dropped for the unit.
    std::size_t accounted() {
        return onLoop([&] { return handed_ + server_->DroppedForTheUnit(); });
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
    onLoop([&] { server_.reset(); });
    const std::string port = std::to_string(port_);
    EXPECT_EQ(vnl::test_support::DroppedAsLogged(log_.all(), "relay 'Edit' (port " + port + ")",
                                                 "byte(s) for the unit"),
              unread.size())
        << log_.all();
    EXPECT_TRUE(log_.contains("was replaced by a newer connection")) << log_.all();
}

using RelayAccountingTest = CSocketServerTest;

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

    onLoop([&] { server_.reset(); });
    const std::string port = std::to_string(port_);
    EXPECT_EQ(vnl::test_support::DroppedAsLogged(log_.all(), "relay 'Edit' (port " + port + ")",
                                                 "byte(s) for the unit"),
              stream.size() - switchOn.size() - digits.size())
        << log_.all();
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
    EXPECT_TRUE(eventually([&] { return accounted() == sent; }, 10s))
        << "sent " << sent << ", counted " << accounted();
    onLoop([&] { server_.reset(); });
    const std::string port = std::to_string(port_);
    EXPECT_EQ(vnl::test_support::DroppedAsLogged(log_.all(), "relay 'Edit' (port " + port + ")",
                                                 "byte(s) for the unit"),
              sent)
        << log_.all();
    EXPECT_TRUE(log_.contains("replaces")) << log_.all();
}

INSTANTIATE_TEST_SUITE_P(Endings, CSocketServerTest,
                         ::testing::Values(Ending::WaitRunsOut, Ending::ThirdConnection),
                         [](const auto& ending) {
                             return ending.param == Ending::WaitRunsOut ? "WaitRunsOut"
                                                                        : "ThirdConnection";
                         });

}  // namespace socket_server_test
