// The driver's message ports over real sockets: the agent found late, requests
// bounded by their time-outs, application clients, forwarded data that never
// waits for a client.

#include "VNL_MIDI_Drivers/core/driver/messaging/MessengerPorts.h"

#include <gtest/gtest.h>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/MessengerFixture.h"
#include "tests/fixtures/fake_agent/FakeAgent.h"
#include "tests/support/Occurrences.h"

namespace {

using namespace std::chrono_literals;
using namespace vnl::common;
using vnl::fixtures::FakeAgent;
using vnl::ports::Bytes;
using vnl::ports::Status;

// Ports are built on the executor with a handler that records the code of each message the
// driver's port receives in received, and gives no answer.
class MessengerPortsTest : public vnl::driver_tests::MessengerFixture {
  protected:
    std::unique_ptr<MessengerPorts> MakePorts() {
        return onLoop([this] {
            return std::make_unique<MessengerPorts>(
                executor, clock, VNL_TesselCFMessagePortName, VNL_TesselServerCFMessagePortName,
                [this](std::uint32_t code, std::span<const std::uint8_t>) -> std::optional<Bytes> {
                    received.push_back(code);
                    // No bytes go back to the sender.
                    return std::nullopt;
                });
        });
    }

    Status SendToAgent(MessengerPorts& ports, std::uint32_t code) {
        return onLoop([&] { return ports.SendToAgent(code, {}); });
    }

    // The handler writes this on the executor, so tests read it through onLoop as well.
    std::vector<std::uint32_t> received;  // on the executor only
};

TEST_F(MessengerPortsTest, AgentStartedLaterIsFoundOnceASecondOrWhenItSpeaks) {
    vnl::log::Capture capture;
    auto ports = MakePorts();
    // The ports are made before any agent runs, and the constructor logs that requests will fail.
    EXPECT_TRUE(capture.contains("requests to the agent fail until it runs"));

    FakeAgent agent;
    ASSERT_TRUE(agent.isListening());
    // Looked up at most once a second.
    EXPECT_EQ(SendToAgent(*ports, message::kStopObserving), Status::NoPort);
    clock.advance(MessengerPorts::kAgentLookupInterval);
    EXPECT_EQ(SendToAgent(*ports, message::kStopObserving), Status::Ok);
    EXPECT_TRUE(agent.waitFor(message::kStopObserving));
    EXPECT_TRUE(capture.contains("Reached the background agent"));

    // The agent restarts: its first message makes the driver look again at once.
    agent.quit();
    EXPECT_EQ(SendToAgent(*ports, message::kResetFCPXPaths), Status::NoPort);
    agent.restart();
    // The restarted agent is not found by a send alone, because the clock has not moved since the
    // last lookup.
    EXPECT_EQ(SendToAgent(*ports, message::kResetFCPXPaths), Status::NoPort);
    const Bytes clip{'c', 0};
    // A message arriving from the agent makes the ports look it up again without any clock
    // advance.
    ASSERT_EQ(agent.send(message::kFCPXClipName, clip), Status::Ok);
    ASSERT_TRUE(
        vnl::test::eventually([&] { return onLoop([&] { return received.size(); }) == 1; }));
    EXPECT_EQ(SendToAgent(*ports, message::kResetFCPXPaths), Status::Ok);
}

TEST_F(MessengerPortsTest, RequestWithoutAnswerFailsWithinItsTimeOut) {
    FakeAgent agent;
    auto ports = MakePorts();
    // The answer is an SPointSpec, which must deserialize to the point the agent was given, (120,
    // 45).
    agent.setPointer({120, 45});
    const auto answered =
        onLoop([&] { return ports->RequestFromAgent(message::kGlobalMouse, {}); });
    ASSERT_EQ(answered.status, Status::Ok);
    SPointSpec point;
    ASSERT_TRUE(point.Deserialize(answered.bytes));
    EXPECT_EQ(point.x, 120);
    EXPECT_EQ(point.y, 45);

    // A 2 s delay is longer than either time-out. The request must give up at about its reply
    // time-out rather than waiting for the late answer.
    agent.setReplyDelay(2s);
    const auto start = std::chrono::steady_clock::now();
    const auto late = onLoop([&] { return ports->RequestFromAgent(message::kGlobalMouse, {}); });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(late.status, Status::NoReply);
    // Send and reply time-outs of 'VGlM': 0.6 s and 1.0 s.
    EXPECT_LT(waited, 1900ms);
    EXPECT_GE(waited, 900ms);
}

TEST_F(MessengerPortsTest, AnAgentThatStoppedAnsweringIsToldOnceAndTriedOnceASecond) {
    vnl::log::Capture capture;
    FakeAgent agent;
    auto ports = MakePorts();
    const auto ask = [&] {
        return onLoop([&] { return ports->RequestFromAgent(message::kGlobalMouse, {}); });
    };
    agent.setReplyDelay(2s);
    // The first unanswered request logs once, naming the request code in hex and the 1000 ms
    // limit.
    EXPECT_TRUE(ask().unanswered);
    EXPECT_TRUE(capture.contains("did not answer a request (56476c4d) within 1000 ms: it has "
                                 "stopped answering"));
    // The rest of a press fails at once, and says nothing more.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ask().unanswered);
    }
    EXPECT_FALSE(capture.contains("has not answered for"));

    // After kSilentAgentReportInterval, the next failure reports the tally: 3 from the loop plus
    // this one make 4 more, and 5 in all with the first.
    clock.advance(MessengerPorts::kSilentAgentReportInterval);
    EXPECT_TRUE(ask().unanswered);
    EXPECT_TRUE(capture.contains(
        "has not answered for 30 s: 4 more request(s) unanswered (5 in all)"));

    agent.setReplyDelay(0ms);
    EXPECT_TRUE(vnl::test::eventually(
        [&] {
            // Each attempt moves the clock by the retry interval so the ports try the agent again.
            // The attempts stop at the first Ok or after 10 s.
            clock.advance(MessengerPorts::kSilentAgentRetryInterval);
            return ask().status == Status::Ok;
        },
        10s));
    EXPECT_TRUE(capture.contains("The background agent answers again after"));
}

TEST_F(MessengerPortsTest, ClientsAreReachedByIdentifierAndBounded) {
    auto ports = MakePorts();
    std::promise<std::uint32_t> arrived;
    // The client port exists, but SendToClient gives NoPort until its identifier is registered.
    auto client =
        open(*ClientPortName(kEditorClientID),
             [&](std::uint32_t code, std::span<const std::uint8_t>) -> std::optional<Bytes> {
                 arrived.set_value(code);
                 return std::nullopt;
             });
    const Bytes flag{1, 0, 0, 0};
    EXPECT_EQ(
        onLoop([&] { return ports->SendToClient(kEditorClientID, message::kConnectState, flag); }),
        Status::NoPort);
    EXPECT_TRUE(onLoop([&] { return ports->RegisterClient(kEditorClientID); }));
    EXPECT_EQ(
        onLoop([&] { return ports->SendToClient(kEditorClientID, message::kConnectState, flag); }),
        Status::Ok);
    EXPECT_EQ(arrived.get_future().get(), message::kConnectState);
    // Only what the driver sends to clients goes to a client.
    EXPECT_EQ(
        onLoop([&] { return ports->SendToClient(kEditorClientID, message::kGlobalMouse, {}); }),
        Status::Refused);

    // RegisterClient returns false for this identifier.
    EXPECT_FALSE(onLoop([&] { return ports->RegisterClient(FourCharCode("a/..")); }));
    for (std::uint32_t id = 0; id < MessengerPorts::kMaxClients + 4; ++id) {
        // The editor is already registered, so the table fills with kMaxClients entries including
        // it. The four extra identifiers are not kept.
        onLoop([&] { return ports->RegisterClient(FourCharCode("CAAA") + id); });
    }
    EXPECT_EQ(onLoop([&] { return ports->ClientIDs(); }).size(), MessengerPorts::kMaxClients);
    // A registered client may register again (the application does when it
    // finds the driver anew); the log tells of it once.
    {
        vnl::log::Capture capture;
        // The editor registers again while the table is full, and this still returns true without
        // logging a registered line.
        EXPECT_TRUE(onLoop([&] { return ports->RegisterClient(kEditorClientID); }));
        EXPECT_EQ(vnl::test_support::occurrences(capture.all(), "registered"), 0u)
            << capture.all();
    }
}

TEST_F(MessengerPortsTest, ForwardedDataNeverWaitsForAClientThatDoesNotRead) {
    constexpr int kMessages = 2000;
    auto ports = MakePorts();
    // The client's loop never runs: its port takes nothing once its socket is full.
    vnl::runloop::Executor stuckLoop;
    auto stuck = vnl::ports::LocalPort::create(*ClientPortName(kEditorClientID), stuckLoop,
                                               [](auto, auto) { return std::optional<Bytes>{}; })
                     .port;
    ASSERT_TRUE(stuck);
    ASSERT_TRUE(onLoop([&] { return ports->RegisterClient(kEditorClientID); }));

    vnl::log::Capture capture;
    const Bytes noteOff{0x80, 0x00, 0x05};
    const auto begun = std::chrono::steady_clock::now();
    // All 2000 forwards run in one executor call, and each TimedOut result counts as missed.
    const int missed = onLoop([&] {
        int count = 0;
        for (int i = 0; i < kMessages; ++i) {
            count += ports->ForwardToClient(kEditorClientID, message::kRawData, noteOff) ==
                     Status::TimedOut;
        }
        return count;
    });
    // Waiting the table's 10 ms for each message the socket refuses would take seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 2s);
    // At least one message must be dropped, and the log must say so.
    EXPECT_GT(missed, 0);
    EXPECT_TRUE(capture.contains("message(s) of the unit's data dropped (it does not read them"))
        << capture.all();
}

TEST_F(MessengerPortsTest, PortOfAnotherLiveDriverIsReportedNotTaken) {
    auto first = MakePorts();
    vnl::log::Capture capture;
    // The second ports use the same names while the first still hold the port. The second
    // therefore get no local port and log the conflict instead.
    auto second = MakePorts();
    EXPECT_TRUE(first->HasLocalPort());
    EXPECT_FALSE(second->HasLocalPort());
    EXPECT_TRUE(capture.contains("belongs to another running driver"));
}

}  // namespace
