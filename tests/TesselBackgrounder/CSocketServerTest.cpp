// One relay server over real loopback sockets, the replaced client's wait
// stepped by the test: what a replaced client sent is handed on or counted,
// to the byte, however it is ended — also what still waits unread in its
// socket then.

#include "TesselBackgrounder/CSocketServer.h"

#include <gtest/gtest.h>

#include <memory>

#include "VNLCommon/MessageCodes.h"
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

INSTANTIATE_TEST_SUITE_P(Endings, CSocketServerTest,
                         ::testing::Values(Ending::WaitRunsOut, Ending::ThirdConnection),
                         [](const auto& ending) {
                             return ending.param == Ending::WaitRunsOut ? "WaitRunsOut"
                                                                        : "ThirdConnection";
                         });

}  // namespace socket_server_test
