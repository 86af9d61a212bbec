// The driver's outgoing messages and requests over real ports, answered by the
// scripted fake agent.

#include <gtest/gtest.h>

#include <mutex>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/MessengerFixture.h"
#include "tests/fixtures/fake_agent/FakeAgent.h"
#include "tests/support/ByteStrings.h"

namespace {

using namespace std::chrono_literals;
using namespace vnl::common;
using vnl::events::Point;
using vnl::fixtures::FakeAgent;
using vnl::ports::Bytes;
using vnl::ports::Status;
using vnl::test_support::Concat;
using vnl::test_support::LittleEndian;
using vnl::test_support::Text;

// Each test gets a fake agent scripted with a pointer, four windows and element 128. It also gets
// a messenger built inside onLoop on the fixture's loop, and its requests run there too.
class MessengerOutgoingTest : public vnl::driver_tests::MessengerFixture {
  protected:
    void SetUp() override {
        agent.setPointer({640, 360});
        agent.setWindows({{"Browser", 0, 22, 400, 300},
                          {"Viewer: Clip 1", 400, 22, 800, 600},
                          {"Canvas: Sequence", 10, 640, 1200, 400},
                          {"Timeline: Sequence", 0, 1040, 1920, 300}});
        // Element 128 answers every element request below: value -7, text "42" read back as 42,
        // radio children whose third entry is set (index 2), a position and a parent position.
        agent.setElement(128, {.value = -7,
                               .text = "42",
                               .radioChildren = {{false, false, true}},
                               .position = {{100, 200}},
                               .parentPosition = {{90, 180}}});
        messenger = onLoop([this] {
            return std::make_unique<VNL_Messenger>(context, executor, clock,
                                                   VNL_TesselCFMessagePortName,
                                                   VNL_TesselServerCFMessagePortName);
        });
    }
    void TearDown() override {
        // The messenger is destroyed on the same loop it was created on.
        onLoop([this] { messenger.reset(); });
    }

    FakeAgent agent;
    std::unique_ptr<VNL_Messenger> messenger;
};

TEST_F(MessengerOutgoingTest, RequestsReadTheAgentsReplyRecords) {
    onLoop([this] {
        Point point;
        EXPECT_TRUE(messenger->RequestGlobalMouse(point));
        EXPECT_EQ(point, (Point{640, 360}));

        WindowSize size;
        // The name "Viewer" finds the window titled "Viewer: Clip 1", and that window's origin and
        // size come back.
        EXPECT_TRUE(messenger->RequestPositionAndSizeForWindowName("Viewer", true, point, size));
        EXPECT_EQ(point, (Point{400, 22}));
        EXPECT_EQ(size, (WindowSize{800, 600}));

        std::int32_t value = 0;
        EXPECT_TRUE(messenger->RequestValueOfElementWithID(128, value));
        EXPECT_EQ(value, -7);
        EXPECT_TRUE(messenger->RequestStringValueAsIntOfElementWithID(128, value));
        EXPECT_EQ(value, 42);
        std::uint32_t index = 0;
        EXPECT_TRUE(messenger->RequestValueOfRadioGroupWithID(128, index));
        EXPECT_EQ(index, 2u);
        EXPECT_TRUE(messenger->RequestPositionOfElementWithID(128, point));
        // The element's reported position {100, 200} is expected back as {117, 217}, 17 further on
        // each axis, while the parent position comes back as given.
        EXPECT_EQ(point, (Point{117, 217}));
        EXPECT_TRUE(messenger->RequestParentPositionOfElementWithID(128, point));
        EXPECT_EQ(point, (Point{90, 180}));
        return 0;
    });
}

TEST_F(MessengerOutgoingTest, TargetWindowRequestReportsTheAlternativeWindow) {
    VNL_Driver_TargetWindowInfo viewer;
    viewer.name = "Viewer";
    VNL_Driver_TargetWindowInfo timeline;
    timeline.name = "Timeline";
    timeline.hasAlternative = true;
    timeline.alternativeName = "Canvas";
    const VNL_Driver_TargetWindowInfo targets[] = {viewer, timeline};
    onLoop([&] {
        // index starts at 9 so the test shows it is overwritten with the position in targets of
        // the entry that matched.
        std::uint32_t index = 9;
        Point point;
        WindowSize size;
        // Only Timeline and Canvas windows exist, so Viewer (target 0) has none and target 1 is
        // chosen. The geometry reported is that of Canvas, its alternative, not of the Timeline
        // window.
        agent.setWindows(
            {{"Timeline: Sequence", 0, 1040, 1920, 300}, {"Canvas: Sequence", 10, 640, 1200, 400}});
        EXPECT_TRUE(messenger->RequestPositionAndSizeForTargetWindow(targets, index, point, size));
        EXPECT_EQ(index, 1u);
        EXPECT_EQ(point, (Point{10, 640}));
        EXPECT_EQ(size, (WindowSize{1200, 400}));
        return 0;
    });
}

TEST_F(MessengerOutgoingTest, UnansweredRequestsFailAndChangeNothing) {
    onLoop([this] {
        // The outputs start with sentinel values, and each failed request must leave them as they
        // were.
        Point point{5, 6};
        WindowSize size{7, 8};
        std::uint32_t index = 3;
        EXPECT_FALSE(messenger->RequestPositionAndSizeForWindowName("Color:", false, point, size));
        VNL_Driver_TargetWindowInfo missing;
        missing.name = "Inspector";
        const VNL_Driver_TargetWindowInfo targets[] = {missing};
        EXPECT_FALSE(messenger->RequestPositionAndSizeForTargetWindow(targets, index, point, size));
        std::int32_t value = 11;
        EXPECT_FALSE(messenger->RequestValueOfElementWithID(999, value));
        EXPECT_EQ(point, (Point{5, 6}));
        EXPECT_EQ(size, (WindowSize{7, 8}));
        EXPECT_EQ(index, 3u);
        EXPECT_EQ(value, 11);

        std::string text = "stale";
        const std::string path[] = {"row"};
        // Unlike the requests above, a failed string request clears its output rather than keeping
        // "stale".
        EXPECT_FALSE(messenger->RequestStringValueOfElementAtPath(1, 2, path, text));
        EXPECT_EQ(text, "");
        return 0;
    });
    // Across all the failed requests, the agent saw exactly one message under kWindowPosition.
    EXPECT_EQ(agent.countOf(message::kWindowPosition), 1u);
}

TEST_F(MessengerOutgoingTest, OneWayMessagesCarryTheirRecords) {
    onLoop([this] {
        EXPECT_EQ(messenger->SendOnlineMessage(), Status::Ok);
        EXPECT_TRUE(messenger->SetIntValueAsStringOfElementWithID(77, -3));
        EXPECT_TRUE(messenger->RequestPressAXButtonWithID(0x1234));
        EXPECT_TRUE(messenger->RequestActivateFCPX(true, false, true));
        EXPECT_EQ(messenger->SendAppPortMessageToServer(FourCharCode("KeyG"), -1), Status::Ok);
        const Bytes data{0x90, 0x40, 0x7F};
        EXPECT_EQ(messenger->SendServerMessage(FourCharCode("KeyG"), data), Status::Ok);
        return 0;
    });
    // waitFor returns each one-way message's payload bytes as the agent received them.
    EXPECT_EQ(agent.waitFor(message::kOnline), Text("TesselBackground"));
    EXPECT_EQ(agent.waitFor(message::kSetElementIntAsString),
              Concat({LittleEndian(77), LittleEndian(static_cast<std::uint32_t>(-3))}));
    EXPECT_EQ(agent.waitFor(message::kPressButton), LittleEndian(0x1234));
    EXPECT_EQ(agent.waitFor(message::kActivateFCPX),
              Concat({LittleEndian(1), LittleEndian(0), LittleEndian(1)}));
    // The code "KeyG" travels as a little-endian four-char code, so its bytes read "GyeK", and -1
    // travels as 0xFFFFFFFF.
    EXPECT_EQ(agent.waitFor(message::kServerPort),
              Concat({Text("GyeK"), LittleEndian(0xFFFFFFFF)}));
    // The data record is the code, then the byte count 3, then the three bytes followed by one
    // zero byte.
    EXPECT_EQ(agent.waitFor(message::kServerData),
              Concat({Text("GyeK"), LittleEndian(3), {0x90, 0x40, 0x7F, 0}}));
}

TEST_F(MessengerOutgoingTest, RawDataReachesEveryClientOnce) {
    std::mutex mutex;
    std::vector<std::string> arrivals;
    std::vector<std::unique_ptr<vnl::ports::LocalPort>> clients;
    // Three clients each open their own port and register with the messenger under their four-char
    // code; every arrival records which client it reached, under the mutex.
    for (const char* id : {"Tesl", "Abcd", "Zzzz"}) {
        const std::uint32_t code = vnl::plist::fourCCFromString(id);
        clients.push_back(
            open(*ClientPortName(code), [&, id](std::uint32_t, std::span<const std::uint8_t>) {
                std::lock_guard lock(mutex);
                arrivals.emplace_back(id);
                return std::optional<Bytes>();
            }));
        onLoop([&] { return messenger->Ports().RegisterClient(code); });
    }
    const Bytes message{0xF0, 0x7D, 0x01, 0xF7};
    // Although the message is sent under "Tesl", it is expected at all three registered clients.
    EXPECT_EQ(onLoop([&] { return messenger->SendRawDataMessage(FourCharCode("Tesl"), message); }),
              Status::Ok);
    ASSERT_TRUE(vnl::test::eventually([&] {
        std::lock_guard lock(mutex);
        return arrivals.size() >= 3;
    }));
    // Once three have arrived, a short wait gives any duplicate time to arrive before the exact
    // check. Sorting removes any dependence on delivery order.
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(mutex);
    std::sort(arrivals.begin(), arrivals.end());
    EXPECT_EQ(arrivals, (std::vector<std::string>{"Abcd", "Tesl", "Zzzz"}));
}

TEST_F(MessengerOutgoingTest, WithoutClientsApplicationSendsReportNoPort) {
    onLoop([this] {
        SCurrentControlInfoSpec current(0, 1, 2, 3);
        // No client port is registered for kEditorClientID, so each of these three sends returns
        // NoPort.
        EXPECT_EQ(messenger->SendCFMessage(message::kCurrentControl, kEditorClientID, current),
                  Status::NoPort);
        EXPECT_EQ(messenger->SendConnectStateMessage(kEditorClientID, true), Status::NoPort);
        EXPECT_EQ(messenger->SendRawDataMessage(kEditorClientID, Bytes{0xF8}), Status::NoPort);
        return 0;
    });
}

}  // namespace
