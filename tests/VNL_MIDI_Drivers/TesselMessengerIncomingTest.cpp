// Messages arriving on the driver's port, through real ports, against the
// product I/O processor and its default model: each code with a payload that
// must change the model (or be answered) and one that must change nothing.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/HeldAppMessages.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/TesselMessenger.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "platform/log/Log.h"
#include "platform/plist/Xml.h"
#include "tests/VNL_MIDI_Drivers/MessengerFixture.h"
#include "tests/support/ByteStrings.h"

namespace messenger_incoming_test {
namespace {

using namespace vnl::common;
using vnl::ports::Bytes;
using vnl::ports::Status;
using vnl::test_support::BigEndian;
using vnl::test_support::Concat;
using vnl::test_support::LittleEndian;

// Exercises messaging end to end. A TesselMessenger listens on the driver's named port, requests
// arrive through a remote port, and their effect is read from the processor's model. The table
// cases send one code with a payload and observe one model value, while other tests compare reply
// bytes or check the logging of unknown, hostile or repeated messages. Further tests cover client
// registration and notifications, a payload over a megabyte, and the holding of messages while the
// model is still being built. Model reads go through onLoop so they run where the processor and
// messenger were made.
constexpr std::uint32_t kButtons = 24;  // the multi-colour buttons' data group
// Button 3 of layer 1 in keyset 0 is the control that the colour messages address and that
// Button() reads.
constexpr std::uint32_t kButton = 3;
constexpr std::uint32_t kLayer = 1;

// Serialises the dictionary as XML property-list text, the payload form the driver parses.
Bytes Xml(const vnl::plist::Dict& dictionary) {
    const std::string xml = vnl::plist::writeXml(dictionary);
    return Bytes(xml.begin(), xml.end());
}

// Builds the four indices that address a control; a test may erase one of them to make the address
// incomplete.
vnl::plist::Dict Path(std::int32_t keyset, std::int32_t layer, std::int32_t group,
                      std::int32_t control) {
    vnl::plist::Dict path;
    path.set(VNL_Key_KeysetIndex, keyset);
    path.set(VNL_Key_LayerIndex, layer);
    path.set(VNL_Key_GroupID, group);
    path.set(VNL_Key_ControlIndex, control);
    return path;
}

// Addresses the test button and adds one integer under key. The keyset index can be set to one the
// model lacks.
Bytes ButtonPath(const char* key, std::int32_t value, std::int32_t keyset = 0) {
    vnl::plist::Dict dictionary = Path(keyset, kLayer, kButtons, kButton);
    dictionary.set(key, value);
    return Xml(dictionary);
}

// Builds the payload for keyset-wide messages: the keyset index and one integer value.
Bytes KeysetProperty(std::int32_t keyset, std::int32_t value) {
    vnl::plist::Dict dictionary;
    dictionary.set(VNL_Key_KeysetIndex, keyset);
    dictionary.set(VNL_Key_Prop_Value, value);
    return Xml(dictionary);
}

class TesselMessengerIncomingTest : public vnl::driver_tests::MessengerFixture {
  protected:
    void SetUp() override {
        // The processor and the messenger are made on the loop, the messenger after the processor,
        // and the messenger is then set on the shared context.
        onLoop([this] {
            // With modelPending set, the processor starts from an empty dictionary and builds its
            // model later, so arriving messages must be held. Otherwise it builds the default
            // model now.
            processor = modelPending
                            ? std::make_unique<TesselIOProcessor>(
                                  context, vnl::plist::Dict{},
                                  TesselIOProcessor::ModelBuilding::Later)
                            : std::make_unique<TesselIOProcessor>(context, nullptr);
            messenger = std::make_unique<TesselMessenger>(context, executor, clock,
                                                          VNL_TesselCFMessagePortName,
                                                          VNL_TesselServerCFMessagePortName);
            context.SetMessenger(messenger.get());
            return 0;
        });
        // The driver's port is looked up with a payload limit sized for property lists, which the
        // over-a-megabyte test relies on.
        driverPort = find(VNL_TesselCFMessagePortName,
                          vnl::ports::PortOptions{.maxPayload = kMaxPropertyListPayload});
        ASSERT_NE(driverPort, nullptr);
    }
    void TearDown() override {
        // The remote port is dropped first. Then, on the loop, the messenger is taken off the
        // context before it is destroyed, so the context never points at a freed messenger; the
        // processor goes last.
        driverPort.reset();
        onLoop([this] {
            context.SetMessenger(nullptr);
            messenger.reset();
            processor.reset();
            return 0;
        });
    }

    // Sends the message and waits until the driver has handled it: a request
    // is answered (with "no reply" for one-way codes) only after its handler ran.
    vnl::ports::RemotePort::Reply Deliver(std::uint32_t code, const Bytes& payload = {}) {
        // A request with two time limits. Since the reply comes only after the handler ran, the
        // model can be read straight afterwards.
        return driverPort->request(code, payload, std::chrono::seconds(1),
                                   std::chrono::seconds(2));
    }

    Tessel_DriverModelData& Model() {
        // Assumes the processor's model is a Tessel_DriverModelData; if the cast failed, the
        // result would dereference null.
        return *dynamic_cast<Tessel_DriverModelData*>(processor->Model());
    }
    Tessel_DriverKeyset& Keyset(std::uint32_t index) {
        return *dynamic_cast<Tessel_DriverKeyset*>(Model().KeysetAt(index));
    }
    // The button that every colour case addresses; it exists only once the model has been built.
    VNL_Driver_MultiColorButtonControl& Button() {
        return *dynamic_cast<VNL_Driver_MultiColorButtonControl*>(
            Model().ControlAt(0, kLayer, kButtons, kButton));
    }

    // Made with its model still to be built, as at the driver's start.
    bool modelPending = false;
    std::unique_ptr<TesselIOProcessor> processor;
    std::unique_ptr<TesselMessenger> messenger;
    std::unique_ptr<vnl::ports::RemotePort> driverPort;
};

// Each case: a message, and what the model shows once the driver handled it.
struct Case {
    const char* what;
    std::uint32_t code;
    Bytes payload;
    // Runs on the loop after the message has been handled and returns the value compared with
    // expected.
    std::function<std::int64_t()> observe;
    std::int64_t expected;
};

TEST_F(TesselMessengerIncomingTest, EachMessageChangesWhatItNamesAndRefusedOnesNothing) {
    auto onColor = [this]() -> std::int64_t {
        return Button().GetOnColor();
    };
    auto offColor = [this]() -> std::int64_t {
        return Button().GetOffColor();
    };
    auto relayPort = [this]() -> std::int64_t {
        // Reads -1 when the keyset is not connected over Ethernet, so a closed port and one left
        // closed look the same.
        return Keyset(0).ConnectViaEthernet() ? Keyset(0).EthernetPort() : -1;
    };
    auto reversed = [this]() -> std::int64_t {
        return Keyset(0).RandBButtonsAreReversed();
    };
    auto standaloneKD = [this]() -> std::int64_t { return processor->Unit().StandaloneKD(); };
    auto kyBank = [this]() -> std::int64_t {
        return Model().TesselKyBank();
    };
    // A valid address with the group key erased and colour 9 set, to show that an incomplete
    // address is refused.
    vnl::plist::Dict withoutGroup = Path(0, kLayer, kButtons, kButton);
    withoutGroup.erase(VNL_Key_GroupID);
    withoutGroup.set(VNL_Key_Color, std::int32_t{9});

    // The cases run in order against one fixture, so each refused case expects the value the
    // previous accepted case left. That means 21 for the on colour, 4 for the off colour, -1 once
    // the port is closed, 1 after reversing, 1 for stand-alone use until 0 switches it off, and 3
    // for the bank. A nonzero 'VSKD' value, such as 5, reads back as 1.
    const std::vector<Case> cases = {
        {"'ChCo' sets the on colour", message::kControlColor, ButtonPath(VNL_Key_Color, 21),
         onColor, 21},
        {"'ChCo' without a group", message::kControlColor, Xml(withoutGroup), onColor, 21},
        {"'ChCo' for a keyset the model lacks", message::kControlColor,
         ButtonPath(VNL_Key_Color, 7, 5), onColor, 21},
        {"'ChCo' that is no property list", message::kControlColor,
         Bytes{'<', 'p', 'l', 'i', 's', 't', '>'}, onColor, 21},
        {"'COfC' sets the off colour", message::kControlOffColor,
         ButtonPath(VNL_Key_OffColor, 4), offColor, 4},
        {"'COfC' with the colour under another key", message::kControlOffColor,
         ButtonPath(VNL_Key_Color, 6), offColor, 4},
        {"'ApEP' moves the relay port", message::kAppEthernetPort, KeysetProperty(0, 5100),
         relayPort, 5100},
        {"'ApEP' -1 closes it", message::kAppEthernetPort, KeysetProperty(0, -1), relayPort, -1},
        {"'ApEP' with no port number", message::kAppEthernetPort, KeysetProperty(0, 70000),
         relayPort, -1},
        {"'ApEP' for a keyset the model lacks", message::kAppEthernetPort,
         KeysetProperty(3, 5200), relayPort, -1},
        {"'RvRB' reverses the R and B buttons", message::kReverseRBButtons, KeysetProperty(0, 1),
         reversed, 1},
        {"'RvRB' for a keyset the model lacks", message::kReverseRBButtons, KeysetProperty(9, 0),
         reversed, 1},
        {"'VSKD' 5 switches stand-alone use on", message::kStandaloneKD, LittleEndian(5),
         standaloneKD, 1},
        {"'VSKD' shorter than a number", message::kStandaloneKD, Bytes{0, 0}, standaloneKD, 1},
        {"'VSKD' 0 switches it off", message::kStandaloneKD, LittleEndian(0), standaloneKD, 0},
        {"'KyBk' picks the bank", message::kTesselKyBank, LittleEndian(3), kyBank, 3},
        {"'KyBk' past the banks", message::kTesselKyBank, LittleEndian(10), kyBank, 3},
        {"'VKyB' is taken and does nothing", message::kTesselKyIgnored, LittleEndian(1), kyBank,
         3},
    };
    for (const Case& c : cases) {
        const auto reply = Deliver(c.code, c.payload);
        // Every code here is one-way, so the reply only confirms that the handler ran.
        EXPECT_EQ(reply.status, Status::NoReply) << c.what;
        EXPECT_EQ(onLoop([&] { return c.observe(); }), c.expected) << c.what;
    }
}

// Each request code is answered with a fixed-layout record: four little-endian words for the
// current control, one for the connection status, and seven big-endian words for the status.
TEST_F(TesselMessengerIncomingTest, RequestsAreAnsweredWithTheirRecords) {
    // Nothing operated yet: the current-control record's initial values.
    EXPECT_EQ(Deliver(message::kRequestCurrentControl).bytes,
              Concat({LittleEndian(0), LittleEndian(0), LittleEndian(0), LittleEndian(0)}));
    // No driver, so no unit connected.
    EXPECT_EQ(Deliver(message::kConnectStatusRequest).bytes, LittleEndian(0));
    // One unit, the faders of the selected layer, the rest 0; big-endian.
    const std::uint32_t faders = onLoop([this] {
        // Counted on the loop, so the expected fader count comes from the same model the reply is
        // built from.
        return Model().SelectedKeyset()->LayerAt(Model().SelectedLayerIndex())->ControlCountInGroup(
            Index(ControlGroup::Faders));
    });
    // A zero fader count would match the zero words and make the check below prove nothing.
    EXPECT_GT(faders, 0u);
    EXPECT_EQ(Deliver(message::kStatusRequest).bytes,
              Concat({BigEndian(1), BigEndian(faders), BigEndian(0), BigEndian(0), BigEndian(0),
                      BigEndian(0), BigEndian(0)}));
}

TEST_F(TesselMessengerIncomingTest, UnknownAndIgnoredCodesAreNotAnsweredAndAreLogged) {
    vnl::log::Capture log;
    for (const std::uint32_t code : {FourCharCode("Zzzz"), message::kAgentLanguage,
                                     std::uint32_t{0}}) {
        // Each code is taken without a reply, whatever its payload; only the unknown code 'Zzzz'
        // is checked in the log.
        EXPECT_EQ(Deliver(code, LittleEndian(1)).status, Status::NoReply);
    }
    EXPECT_TRUE(log.contains("Ignored the message 'Zzzz': the driver has no use for it"));
}

// The language text is the agent's to choose: it reaches the log escaped.
TEST_F(TesselMessengerIncomingTest, TheAgentsLanguageCannotForgeALogLine) {
    vnl::log::Capture log;
    // A newline followed by text shaped like a log prefix, then a terminal escape sequence.
    const std::string forged = "en\nVNL_Tessel: ok\x1B[2J";
    Bytes payload(forged.begin(), forged.end());
    // The payload ends with a NUL byte, as the other language payload in this file does.
    payload.push_back(0);
    Deliver(message::kAgentLanguage, payload);
    // Control bytes come out as \x escapes inside quotes, so the newline cannot start a log line
    // of its own.
    EXPECT_TRUE(log.contains("\"en\\x0AVNL_Tessel: ok\\x1B[2J\"")) << log.all();
    EXPECT_EQ(log.all().find("\nVNL_Tessel"), std::string::npos) << log.all();
}

// A peer that repeats a message as fast as it can fills the log at a limited rate.
TEST_F(TesselMessengerIncomingTest, MessagesRepeatedFastAreLoggedAtALimitedRate) {
    // An 'InAc' or 'IDAc' payload: the action of type `type` with one more
    // key, for the first control (or display) of keyset 0, layer 0, group 0.
    const auto insert = [](std::int64_t type, const char* key, vnl::plist::Value value) {
        vnl::plist::Dict action;
        action.set(VNL_Key_ActionType, type);
        action.set(key, std::move(value));
        // Indices 0, 0, 0, 0 address the first control or display of keyset 0, layer 0, group 0.
        vnl::plist::Dict payload = Path(0, 0, 0, 0);
        payload.set(VNL_Key_ActionObject, action);
        return Xml(payload);
    };
    // An action with procedure number 9999, which the driver does not know, placed on the first
    // key.
    vnl::plist::Dict unknownProcedure;
    unknownProcedure.set(VNL_Key_ActionType, std::int64_t{0x101});
    unknownProcedure.set(VNL_Key_BuiltInCommandMode, std::int64_t{1});
    unknownProcedure.set(VNL_Key_BuiltInCommandProc, std::int64_t{9999});
    vnl::plist::Dict unknownProcedureOnAKey = Path(0, 0, 0, 0);
    unknownProcedureOnAKey.set(VNL_Key_ActionObject, unknownProcedure);
    // Opens a port under the editor client's name, answering nothing, for the registration case.
    auto editor = open(*ClientPortName(kEditorClientID),
                       [](std::uint32_t, std::span<const std::uint8_t>) {
                           return std::optional<Bytes>();
                       });
    // The serialised connect record for the editor client, sent forty times in the last case.
    SPortConnectDisconnectSpec connect(kEditorClientID);
    const auto client = connect.Serialize();
    struct Repeated {
        std::uint32_t code;
        std::vector<Bytes> payloads;  // taken in turn
        const char* line;
    };
    // Each case repeats one code whose handling writes the given text; the emulation-mode case
    // alternates its payloads 3 and 0.
    const std::vector<Repeated> cases = {
        {message::kAgentLanguage, {Bytes{'e', 'n', 0}}, "interface language"},
        {message::kInsertDisplayAction,
         {insert(0x101, VNL_Key_BuiltInCommandMode, std::int64_t{0})},
         "ignored"},
        {message::kInsertAction, {Xml(unknownProcedureOnAKey)}, "is not known"},
        {message::kEmulationMode, {LittleEndian(3), LittleEndian(0)}, "ModeCResponder"},
        {message::kInsertAction,
         {insert(0x104, VNL_Key_MIDIMessage, vnl::plist::Data{{0x90, 1, 2, 3, 4, 5}})},
         "refused a stored MIDI message"},
        {message::kInsertAction, {insert(0x103, VNL_Key_Location, std::string("nowhere"))},
         "is not \"{x, y}\""},
        {message::kPortConnect, {Bytes(client.begin(), client.end())}, "registered"},
    };
    // Forty deliveries must leave at least one and at most five occurrences of the case's text in
    // the log.
    constexpr int kRepeats = 40;
    constexpr std::size_t kMostLines = 5;
    for (const Repeated& c : cases) {
        SCOPED_TRACE(c.line);
        vnl::log::Capture log;
        for (int i = 0; i < kRepeats; ++i) {
            // The payloads are taken round-robin. With two payloads, i % 2 picks 3 for even i and
            // 0 for odd i.
            Deliver(c.code, c.payloads[static_cast<std::size_t>(i) % c.payloads.size()]);
        }
        const std::string all = log.all();
        std::size_t lines = 0;
        // Counts occurrences of the text, searching again from one byte past each hit.
        for (auto at = all.find(c.line); at != std::string::npos; at = all.find(c.line, at + 1)) {
            ++lines;
        }
        EXPECT_GT(lines, 0u) << all;
        EXPECT_LE(lines, kMostLines) << all;
    }
}

TEST_F(TesselMessengerIncomingTest, ARegisteredClientIsToldTheEditPositionAndTheConnection) {
    // The client's callback runs off the test thread, so arrivals is guarded by a mutex.
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, Bytes>> arrivals;
    auto client = open(*ClientPortName(kEditorClientID),
                       [&](std::uint32_t code, std::span<const std::uint8_t> payload) {
                           std::lock_guard lock(mutex);
                           arrivals.emplace_back(code, Bytes(payload.begin(), payload.end()));
                           return std::optional<Bytes>();
                       });
    SPortConnectDisconnectSpec connect(kEditorClientID);
    const auto record = connect.Serialize();
    // Twice, as the application does: still one client.
    Deliver(message::kPortConnect, Bytes(record.begin(), record.end()));
    Deliver(message::kPortConnect, Bytes(record.begin(), record.end()));
    EXPECT_EQ(onLoop([this] { return messenger->Ports().ClientIDs(); }),
              std::vector<std::uint32_t>{kEditorClientID});

    // Both sends run on the loop: a current-control record for keyset 0, layer 2, group 24,
    // control 7, then the connect state.
    onLoop([this] {
        SCurrentControlInfoSpec current(0, 2, kButtons, 7);
        messenger->SendCFMessage(message::kCurrentControl, kEditorClientID, current);
        processor->SendConnectStateMessage();
        return 0;
    });
    // Delivery to the client is asynchronous, so the test waits until both messages have arrived
    // before reading them.
    ASSERT_TRUE(vnl::test::eventually([&] {
        std::lock_guard lock(mutex);
        return arrivals.size() >= 2;
    }));
    std::lock_guard lock(mutex);
    // The arrivals keep sending order, and the record is four little-endian words in the order
    // given.
    EXPECT_EQ(arrivals[0],
              std::make_pair(message::kCurrentControl,
                             Concat({LittleEndian(0), LittleEndian(2), LittleEndian(kButtons),
                                     LittleEndian(7)})));
    EXPECT_EQ(arrivals[1].first, message::kConnectState);

    SPortConnectDisconnectSpec disconnect(kEditorClientID);
    const auto gone = disconnect.Serialize();
    // Disconnecting with the same record removes the client again.
    Deliver(message::kPortDisconnect, Bytes(gone.begin(), gone.end()));
    EXPECT_TRUE(onLoop([this] { return messenger->Ports().ClientIDs(); }).empty());
}

TEST_F(TesselMessengerIncomingTest, AKeysetDictionaryOverAMegabyteArrives) {
    vnl::plist::Dict big = Path(0, kLayer, kButtons, kButton);
    big.set(VNL_Key_Color, std::int32_t{17});
    // 2 MiB of padding pushes the XML past a megabyte, and the colour must still be applied.
    big.set("Padding", std::string(2 * 1024 * 1024, 'x'));
    Deliver(message::kControlColor, Xml(big));
    EXPECT_EQ(onLoop([this] { return Button().GetOnColor(); }), 17u);
}

class WhileTheModelIsBuiltTest : public TesselMessengerIncomingTest {
  protected:
    void SetUp() override {
        // Set before the base SetUp, so the processor is made with its model pending.
        modelPending = true;
        TesselMessengerIncomingTest::SetUp();
    }
    std::uint32_t OnColor() {
        return onLoop([this] { return Button().GetOnColor(); });
    }
};

TEST_F(WhileTheModelIsBuiltTest, MessagesWaitForTheModelAndAreAppliedInOrder) {
    vnl::log::Capture log;
    // With no model yet, the three one-way messages are held rather than applied or ignored.
    Deliver(message::kControlColor, ButtonPath(VNL_Key_Color, 5));
    Deliver(message::kReverseRBButtons, KeysetProperty(0, 1));
    Deliver(message::kControlColor, ButtonPath(VNL_Key_Color, 9));
    // Requests are answered at once.
    EXPECT_EQ(Deliver(message::kConnectStatusRequest).bytes, LittleEndian(0));
    // The request was answered without being held, so three messages remain.
    EXPECT_EQ(onLoop([this] { return messenger->HeldMessageCount(); }), 3u);

    onLoop([this] {
        // Building and installing the model replays the held messages in arrival order: colour 5,
        // then the reversal, then colour 9, so 9 wins.
        processor->InstallBuiltModel(processor->BuildPendingModel());
        return 0;
    });
    EXPECT_EQ(OnColor(), 9u);
    EXPECT_TRUE(onLoop([this] { return Keyset(0).RandBButtonsAreReversed(); }));
    // Held messages must not be reported as ignored.
    EXPECT_FALSE(log.contains("Ignored the message")) << log.all();

    // Once the model is in place, a new message is applied at once.
    Deliver(message::kControlColor, ButtonPath(VNL_Key_Color, 11));
    EXPECT_EQ(OnColor(), 11u);
}

TEST_F(WhileTheModelIsBuiltTest, PastItsBoundsAMessageIsDroppedCountedAndReported) {
    {
        vnl::log::Capture log;
        // Sends kMaxMessages + 1 messages carrying the values 0 to kMaxMessages, so the last one
        // is past the bound.
        for (std::size_t i = 0; i <= HeldAppMessages::kMaxMessages; ++i) {
            Deliver(message::kControlColor,
                    ButtonPath(VNL_Key_Color, static_cast<std::int32_t>(i)));
        }
        EXPECT_EQ(onLoop([this] { return messenger->HeldMessageCount(); }),
                  HeldAppMessages::kMaxMessages);
        // The drop is logged with the code and a count.
        EXPECT_TRUE(log.contains("message(s) for the driver dropped ('ChCo': 256 messages"))
            << log.all();
        // Replaying the kept messages applies the values 0 to kMaxMessages - 1 in order; the
        // refused message was the newest, with value kMaxMessages.
        onLoop([this] {
            processor->InstallBuiltModel(processor->BuildPendingModel());
            return 0;
        });
        // The last one kept wins; the one past the bound is gone.
        EXPECT_EQ(OnColor(), HeldAppMessages::kMaxMessages - 1);
    }

    // Payload bytes are bounded too: one message that nearly fills the room
    // leaves none for a larger one, but some for a small one.
    const Bytes nearlyAll(HeldAppMessages::kMaxBytes - 4096, 'x');
    const Bytes small(16, 'y');
    // A queue of its own, with no messenger, to test the byte bound directly.
    HeldAppMessages held;
    // Leaves 4096 bytes of room below kMaxBytes.
    EXPECT_TRUE(held.Hold(message::kControlColor, nearlyAll));
    // 8192 bytes exceed the 4096 left, so the message is refused and counted as dropped.
    EXPECT_FALSE(held.Hold(message::kControlColor, Bytes(8192, 'z')));
    // 16 bytes still fit in the room left.
    EXPECT_TRUE(held.Hold(message::kControlColor, small));
    EXPECT_EQ(held.Dropped(), 1u);
    // TakeOldest returns held messages first in, first out, and an empty result once none remain.
    EXPECT_EQ(held.TakeOldest()->payload, nearlyAll);
    EXPECT_EQ(held.TakeOldest()->payload, small);
    EXPECT_FALSE(held.TakeOldest());
}

}  // namespace
}  // namespace messenger_incoming_test
