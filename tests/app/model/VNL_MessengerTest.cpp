// The application's messengers against a stand-in for the driver's port:
// registration, the retry while the driver is away, the bytes and
// dictionaries of the outgoing messages, the requests, and the checks on
// what the driver sends.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselMessenger.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLActionTypes.h"
#include "platform/log/Log.h"
#include "platform/plist/Xml.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualScheduler.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/fake_driver/FakeDriverPort.h"
#include "tests/support/ByteStrings.h"
#include "tests/support/PrivateXdgFolders.h"

namespace vnl::app {
namespace messenger_test {

using namespace std::chrono_literals;
using namespace common::message;
using vnl::test::eventually;
using vnl::test::FakeDriverPort;
using test_support::ByteString;
using test_support::Concat;
using test_support::LittleEndian;

// The controller's side: records what the messenger hands over.
class RecordingOwner : public VNLMessengerDelegate {
  public:
    // One recorded hardwareControlChangeForGroup call, with its four arguments kept in the order
    // they were passed.
    struct Control {
        std::uint32_t group, control, axis;
        std::int32_t value;
    };

    // The messenger may call this on the app loop's thread while the test thread reads calls(), so
    // every append is made under the same mutex.
    void hardwareControlChangeForGroup(std::uint32_t group, std::uint32_t control,
                                       std::uint32_t axis, std::int32_t value) override {
        std::lock_guard lock(mutex_);
        controls.push_back({group, control, axis, value});
    }
    // The four arguments are stored as a FakeDriverPort::Position in the order keyset, layer,
    // group, control, so tests can compare them directly with what the fake driver was told to
    // report.
    void handleCurrentControlInfoForKeyset(std::uint32_t keyset, std::uint32_t layer,
                                           std::uint32_t group, std::uint32_t control) override {
        std::lock_guard lock(mutex_);
        positions.push_back({keyset, layer, group, control});
    }
    // Each call appends its value and repeats are kept. The push test relies on this when it
    // expects true, false, true.
    void handleConnectionStateChange(bool connected) override {
        std::lock_guard lock(mutex_);
        states.push_back(connected);
    }
    // Hands the messenger the model this owner holds. updateProperty and sendUpdateKeysetMessage
    // read controls and keysets from it.
    VNLModelData* modelData() const override { return model.get(); }

    // Sums all three records under the lock so eventually() can poll while callbacks are still
    // arriving. For example, three state changes, one control and one position make 5.
    std::size_t calls() const {
        std::lock_guard lock(mutex_);
        return controls.size() + positions.size() + states.size();
    }

    // Each owner builds its own model, so every test starts from the model's default keysets and
    // controls.
    std::unique_ptr<TesselModelData> model = std::make_unique<TesselModelData>();
    // The three vectors are read without the lock only after eventually() has seen the expected
    // count, when no more callbacks are due.
    std::vector<Control> controls;
    std::vector<FakeDriverPort::Position> positions;
    std::vector<bool> states;

  private:
    // Declared mutable so that the const calls() can still lock it.
    mutable std::mutex mutex_;
};

class MessengerTest : public ::testing::Test {
  protected:
    // The app loop runs from the start, so work the messenger posts during its constructor has a
    // thread to run on.
    MessengerTest() { appLoop.start(); }
    // The messenger is reset in the body, before the loop it was given is stopped and joined.
    // Member destruction only runs after this body, so without this line the loop would stop while
    // the messenger still existed.
    ~MessengerTest() override {
        messenger.reset();
        appLoop.stop();
        appLoop.join();
    }

    // Kept out of the constructor so each test decides whether the fake driver is open first,
    // which selects either immediate registration or the retry path. MessengerLoop pairs the app
    // executor with the manual scheduler, so retries fire only when the test advances the clock.
    void makeMessenger() {
        messenger = std::make_unique<TesselMessenger>(MessengerLoop{appLoop, timers}, owner);
    }

    // Parses the payload of the latest message with this code as an XML property list. If nothing
    // was sent, the parse failed or the root is not a dictionary, it records a failure and returns
    // an empty Dict, so later lookups fail instead of crashing.
    plist::Dict lastDictionary(std::uint32_t code) {
        const auto sent = driver.messagesWithCode(code);
        EXPECT_FALSE(sent.empty());
        if (sent.empty()) {
            return {};
        }
        const auto& bytes = sent.back().payload;
        auto read = plist::readXml(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        EXPECT_TRUE(read.ok());
        return read.ok() && read.value().dict() ? *read.value().dict() : plist::Dict();
    }

    // Simulates a message the driver sends to the editor's client ID. The result is whether the
    // fake port accepted it for delivery.
    bool push(std::uint32_t code, const ByteString& payload) {
        return driver.push(common::kEditorClientID, code, payload);
    }

    test_support::PrivateXdgFolders folders;
    // Time moves only when a test calls timers.advance, which makes the 200 ms retry counts exact.
    runloop::ManualClock clock;
    runloop::ManualScheduler timers{clock};
    runloop::Executor appLoop;
    FakeDriverPort driver;
    RecordingOwner owner;
    std::unique_ptr<TesselMessenger> messenger;
};

// With the driver already open, construction connects at once and sends two kPortConnect messages
// with the same four-byte payload.
TEST_F(MessengerTest, RegistersTwiceWithARunningDriverUnderItsFourCharacters) {
    ASSERT_TRUE(driver.open());
    makeMessenger();

    EXPECT_TRUE(messenger->isLocalPortValid());
    EXPECT_TRUE(messenger->isRemotePortValid());
    // The count argument makes waitFor hold until two registrations have arrived, not just the
    // first.
    ASSERT_TRUE(driver.waitFor(kPortConnect, 2));
    for (const auto& message : driver.messagesWithCode(kPortConnect)) {
        EXPECT_EQ(message.payload, (ByteString{0x6C, 0x73, 0x65, 0x54}));  // "Tesl" reversed
    }
    // Construction also makes this instance the process-wide default messenger.
    EXPECT_EQ(VNL_CarbonCocoaMessenger::defaultVNLMessenger(), messenger.get());
}

TEST_F(MessengerTest, LooksForTheDriverEveryFifthOfASecondAndRegistersOnceItIsThere) {
    makeMessenger();
    EXPECT_FALSE(messenger->doesRemotePortExist());
    EXPECT_FALSE(messenger->sendChangeEditLayerMessage(2));
    bool connected = true;
    // Starts as true so the check below proves that a failed request overwrites the flag with
    // false.
    EXPECT_FALSE(messenger->requestConnectStatus(connected));
    EXPECT_FALSE(connected);
    EXPECT_EQ(timers.nextDelay(), runloop::Scheduler::Duration(200ms));

    // At a 200 ms period one second fires five looks. Each miss schedules the next one, so exactly
    // one timer stays pending.
    timers.advance(1s);  // five more looks, still nobody
    EXPECT_EQ(timers.pending(), 1u);
    ASSERT_TRUE(driver.open());
    // The next look finds the driver and registers. No further timer is scheduled, and only one
    // kPortConnect goes out, unlike the two sent at construction.
    timers.advance(200ms);

    EXPECT_TRUE(messenger->isRemotePortValid());
    EXPECT_EQ(timers.pending(), 0u);
    ASSERT_TRUE(driver.waitFor(kPortConnect, 1));
    EXPECT_TRUE(messenger->sendChangeEditLayerMessage(2));
    ASSERT_TRUE(driver.waitFor(kEditLayer));
    // The layer number travels as a 32-bit little-endian integer.
    EXPECT_EQ(driver.messagesWithCode(kEditLayer).back().payload, LittleEndian(2));
    EXPECT_EQ(driver.count(kPortConnect), 1u);
}

TEST_F(MessengerTest, AfterTheDriverRestartsTheHandleIsInvalidUntilItIsMadeAgain) {
    ASSERT_TRUE(driver.open());
    makeMessenger();
    driver.close();
    // The messenger notices the closed port asynchronously, hence the polling.
    ASSERT_TRUE(eventually([&] { return !messenger->isRemotePortValid(); }));
    // The messenger still holds a handle; only its validity has lapsed.
    EXPECT_TRUE(messenger->doesRemotePortExist());

    ASSERT_TRUE(driver.open());
    // Clears earlier traffic so the wait below can only be satisfied by the registration from
    // restartRemotePort.
    driver.clear();
    // The handle is rebuilt before this call returns, since the next line checks it without
    // waiting.
    messenger->restartRemotePort();
    EXPECT_TRUE(messenger->isRemotePortValid());
    EXPECT_TRUE(driver.waitFor(kPortConnect));
}

TEST_F(MessengerTest, ASecondCopyHasNoPortOfItsOwnButStillSends) {
    ASSERT_TRUE(driver.open());
    makeMessenger();
    RecordingOwner secondOwner;
    // The capture is installed before the second constructor runs, so the collision line it logs
    // is caught.
    log::Capture log;
    TesselMessenger second(MessengerLoop{appLoop, timers}, secondOwner);

    EXPECT_FALSE(second.isLocalPortValid());
    EXPECT_TRUE(log.contains("VNL_MessagePort_Tesl is taken"));
    // Sending needs only the driver's port, so it works without a local port of its own.
    EXPECT_TRUE(second.sendEmulationModeMessage(3));
    EXPECT_TRUE(driver.waitFor(kEmulationMode));
}

TEST_F(MessengerTest, RecordsTravelInTheDriversByteOrder) {
    ASSERT_TRUE(driver.open());
    makeMessenger();
    // The arguments 1, 4, 2, 0 arrive as 4, 2, 0, 1: the first argument is written last.
    messenger->sendControlStateMessage(1, 4, 2, 0);
    messenger->sendChangeEditKeysetMessage(3);
    // A true flag goes out as the 32-bit value 1.
    messenger->sendStandaloneKDW2State(true);
    messenger->sendChangeTesselKyParamBankMessage(5);
    // The payload is the address text, a zero byte, then the port as a 32-bit integer. An empty
    // address leaves only the zero byte before the port, as checked for 7000 below.
    messenger->sendResetSocketMessage("127.0.0.5", 23);
    messenger->sendResetSocketMessage("", 7000);
    // Waiting for the last send relies on messages arriving in the order they were sent.
    ASSERT_TRUE(driver.waitFor(kResetSocket, 2));

    EXPECT_EQ(driver.messagesWithCode(kControlState)[0].payload,
              Concat({LittleEndian(4), LittleEndian(2), LittleEndian(0), LittleEndian(1)}));
    EXPECT_EQ(driver.messagesWithCode(kEditKeyset)[0].payload, LittleEndian(3));
    EXPECT_EQ(driver.messagesWithCode(kStandaloneKDW2)[0].payload, LittleEndian(1));
    EXPECT_EQ(driver.messagesWithCode(kTesselKyParameterBank)[0].payload, LittleEndian(5));
    const auto resets = driver.messagesWithCode(kResetSocket);
    EXPECT_EQ(resets[0].payload,
              Concat({test_support::Text("127.0.0.5"), ByteString{0}, LittleEndian(23)}));
    EXPECT_EQ(resets[1].payload, Concat({ByteString{0}, LittleEndian(7000)}));
}

TEST_F(MessengerTest, ControlPropertiesAreSentOnlyWhereTheControlHasThem) {
    ASSERT_TRUE(driver.open());
    makeMessenger();
    // The address is keyset 0, layer 1, group 11, control 2. The cast must succeed before
    // setBrightness, which exists only on VNL4WayControl.
    auto* trackball = dynamic_cast<VNL4WayControl*>(owner.model->controlForKeyset(0, 1, 11, 2));
    ASSERT_NE(trackball, nullptr);
    trackball->setBrightness(7);
    // Latching control 0/0/3 makes the latch dictionary read 1 later.
    owner.model->controlForKeyset(0, 0, 0, 3)->setLatched(true);

    // One property at one address, with whether updateProperty should report it as sent.
    struct Case {
        ControlProperty property;
        std::int64_t layer, group, control;
        bool sent;
    };
    const Case cases[] = {
        {ControlProperty::Brightness, 1, 11, 2, true},  // a trackball
        {ControlProperty::Brightness, 0, 0, 0, false},  // a button has none
        {ControlProperty::OnColor, 0, 0, 0, false},     // nor an on colour
        {ControlProperty::OffColor, 0, 23, 0, true},    // a multi-colour button
        {ControlProperty::JogSensitivity, 0, 1, 5, true},
        {ControlProperty::JogSensitivity, 0, 1, 6, false},  // the shuttle
        {ControlProperty::JoystickSensitivity, 0, 1, 5, false},
        {ControlProperty::Latch, 0, 0, 3, true},
        {ControlProperty::Action, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Keyset 0 throughout. The streamed text names the failing case.
        EXPECT_EQ(messenger->updateProperty(c.property, 0, c.layer, c.group, c.control), c.sent)
            << static_cast<int>(c.property) << " at " << c.group << "/" << c.control;
    }
    EXPECT_FALSE(messenger->updateProperty(ControlProperty::Latch, 9, 0, 0, 0));  // no keyset 9
    // Property code 8 is refused without a message.
    EXPECT_FALSE(messenger->updateProperty(static_cast<ControlProperty>(8), 0, 0, 0, 0));

    // Action is the last case sent, so its arrival means the earlier messages are in.
    ASSERT_TRUE(driver.waitFor(kInsertAction));
    EXPECT_EQ(driver.count(kControlBrightness), 1u);
    // Only the trackball's brightness went out. The off colour that did send used a code other
    // than kControlColor.
    EXPECT_EQ(driver.count(kControlColor), 0u);
    // The dictionary carries the full address (keyset 0, layer 1, group 11, control 2) and the
    // brightness 7 set above.
    const plist::Dict brightness = lastDictionary(kControlBrightness);
    EXPECT_EQ(brightness.int64(common::VNL_Key_KeysetIndex), 0);
    EXPECT_EQ(brightness.int64(common::VNL_Key_LayerIndex), 1);
    EXPECT_EQ(brightness.int64(common::VNL_Key_GroupID), 11);
    EXPECT_EQ(brightness.int64(common::VNL_Key_ControlIndex), 2);
    EXPECT_EQ(brightness.int64(common::VNL_Key_Brightness), 7);
    EXPECT_EQ(lastDictionary(kControlLatch).int64(common::VNL_Key_Latched), 1);
    // A control without an action sends the placeholder, never an empty entry.
    const plist::Dict insert = lastDictionary(kInsertAction);
    // Even with no action assigned, the inserted entry holds a dictionary whose type is the null
    // placeholder.
    const plist::Dict* action = insert.dict(common::VNL_Key_ActionObject);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->int64(common::VNL_Key_ActionType), ActionType::NullAction);
}

TEST_F(MessengerTest, KeysetAndOwnerDictionaries) {
    ASSERT_TRUE(driver.open());
    makeMessenger();
    // The argument order is property, value, keyset, as read back below: the value is -1 and the
    // keyset is 2.
    messenger->updateProperty(KeysetProperty::AppEthernetPort, -1, 2);
    // A null display action is sent as a NullDisplayAction placeholder.
    messenger->updateDisplayAction(nullptr, 0, 1, 0, 3);
    // With these arguments the dictionary leaves out the bundle ID key and the signature reads
    // four question marks.
    messenger->sendOwnerKeysetChange(true, "", 0);
    messenger->sendUpdateKeysetMessage(0, *owner.model->keysetAtIndex(0));
    // Keyset property 2 for keyset 0 is refused.
    EXPECT_FALSE(messenger->updateProperty(static_cast<KeysetProperty>(2), 1, 0));
    // The keyset update is the last send, so waiting for it covers the three before it.
    ASSERT_TRUE(driver.waitFor(kUpdateKeyset));

    const plist::Dict port = lastDictionary(kAppEthernetPort);
    EXPECT_EQ(port.int64(common::VNL_Key_KeysetIndex), 2);
    EXPECT_EQ(port.int64(common::VNL_Key_Prop_Value), -1);
    const plist::Dict insert = lastDictionary(kInsertDisplayAction);
    const plist::Dict* display = insert.dict(common::VNL_Key_ActionObject);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->int64(common::VNL_Key_ActionType), ActionType::NullDisplayAction);
    const plist::Dict owner = lastDictionary(kOwnerKeyset);
    EXPECT_EQ(owner.int64(common::VNL_Key_HasOwnerKeyset), 1);
    EXPECT_FALSE(owner.contains(common::VNL_Key_OwnerKeysetBundleID));
    ASSERT_NE(owner.string(common::VNL_Key_OwnerKeysetSignature), nullptr);
    EXPECT_EQ(*owner.string(common::VNL_Key_OwnerKeysetSignature), "????");
    const plist::Dict keyset = lastDictionary(kUpdateKeyset);
    EXPECT_EQ(keyset.int64(common::VNL_Key_KeysetIndex), 0);
    EXPECT_TRUE(keyset.contains(common::VNL_Key_Layers));
}

TEST_F(MessengerTest, RequestsReadOnlyRepliesOfTheRightSize) {
    ASSERT_TRUE(driver.open());
    makeMessenger();
    // The 9s are sentinels: a failed request must leave every output untouched.
    std::uint32_t keyset = 9, layer = 9, group = 9, control = 9;
    // No position has been set on the fake driver yet, so no reply comes and the request fails.
    EXPECT_FALSE(messenger->requestKeyset(keyset, layer, group, control));  // no reply
    EXPECT_EQ(keyset, 9u);

    driver.setPosition(FakeDriverPort::Position{1, 2, 11, 0});
    EXPECT_TRUE(messenger->requestKeyset(keyset, layer, group, control));
    EXPECT_EQ((std::vector<std::uint32_t>{keyset, layer, group, control}),
              (std::vector<std::uint32_t>{1, 2, 11, 0}));

    driver.setConnected(true);
    bool connected = false;
    EXPECT_TRUE(messenger->requestConnectStatus(connected));
    EXPECT_TRUE(connected);

    log::Capture log;
    // A two-byte reply is the wrong size. The request fails and connected is reset to false.
    driver.setRawReply(kConnectStatusRequest, {1, 0});
    EXPECT_FALSE(messenger->requestConnectStatus(connected));
    EXPECT_FALSE(connected);
    // Twelve bytes cannot fill four 32-bit fields. The request fails and keyset keeps the 1 from
    // the earlier success.
    driver.setRawReply(kRequestCurrentControl, ByteString(12, 0));
    EXPECT_FALSE(messenger->requestKeyset(keyset, layer, group, control));
    EXPECT_EQ(keyset, 1u);
    EXPECT_TRUE(log.contains("a reply of the wrong size"));
}

TEST_F(MessengerTest, WhatTheDriverPushesReachesTheOwnerWhenItHasTheRightSize) {
    ASSERT_TRUE(driver.open());
    makeMessenger();
    log::Capture log;
    // Four-byte connect states are accepted; the two-byte one that follows is dropped.
    ASSERT_TRUE(push(kConnectState, {1, 0, 0, 0}));
    ASSERT_TRUE(push(kConnectState, {0, 0, 0, 0}));
    ASSERT_TRUE(push(kConnectState, {1, 0}));
    // 0xFFFFFFFF in the value field reaches the owner as the signed value -1.
    ASSERT_TRUE(push(kControlState, Concat({LittleEndian(11), LittleEndian(1), LittleEndian(0),
                                            LittleEndian(0xFFFFFFFF)})));
    // Sixteen bytes make a control state; fifteen are rejected.
    ASSERT_TRUE(push(kControlState, ByteString(15, 0)));
    // Fields in order: keyset 0, layer 3, group 5, control 7. The twenty-byte push after it is
    // rejected.
    ASSERT_TRUE(push(kCurrentControl,
                     Concat({LittleEndian(0), LittleEndian(3), LittleEndian(5), LittleEndian(7)})));
    ASSERT_TRUE(push(kCurrentControl, ByteString(20, 0)));
    // Raw data reaches none of the owner's three callbacks, as the total of five shows.
    ASSERT_TRUE(push(kRawData, {0x90, 0x40, 0x7F}));
    // An unknown code is dropped with its own log reason.
    ASSERT_TRUE(push(common::FourCharCode("Zzzz"), {}));
    ASSERT_TRUE(push(kConnectState, {1, 0, 0, 0}));

    // Delivery happens on the app loop, so the test waits for the total: three states, one control
    // and one position.
    ASSERT_TRUE(eventually([&] { return owner.calls() == 5; }));
    EXPECT_EQ(owner.states, (std::vector<bool>{true, false, true}));
    ASSERT_EQ(owner.controls.size(), 1u);
    EXPECT_EQ(owner.controls[0].group, 11u);
    EXPECT_EQ(owner.controls[0].control, 1u);
    EXPECT_EQ(owner.controls[0].value, -1);
    ASSERT_EQ(owner.positions.size(), 1u);
    EXPECT_EQ(owner.positions[0].layer, 3u);
    EXPECT_EQ(owner.positions[0].control, 7u);
    // One line per reason and interval, whichever bad payload came first.
    EXPECT_TRUE(log.contains("from the driver: a payload of the wrong size"));
    EXPECT_TRUE(log.contains("dropped Zzzz from the driver: a code the driver does not send"));
    EXPECT_FALSE(log.contains("VMDO"));
}

}  // namespace messenger_test
}  // namespace vnl::app
