// The product I/O processor on its own (no driver, no unit): identity replies,
// the message lengths and filters of the output side, relayed display texts
// and the configuration application's messages.

#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/displays/BuiltInEditorDisplayAction.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ApplicationMessageHandler.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"
#include "platform/log/Log.h"
#include "platform/midi/PacketList.h"
#include "platform/plist/Xml.h"

namespace io_processor_test {

using Bytes = std::vector<std::uint8_t>;
// Drives a TesselIOProcessor directly, with no driver or connected unit, and checks the results
// through the processor's own accessors and the model it owns. The identity tests put the
// processor into a unit state, feed replies through ParseMessage, then read the handshake and the
// acknowledgement mode. The output tests call LengthOfMessage, PassThisMessage, PreprocessOutput
// and FilterDisplayMessages on byte vectors and compare the counts or bytes they return. The
// configuration tests send property-list payloads through an ApplicationMessageHandler and
// ExternalUpdates that share the processor's context, then read the changed keysets, layers and
// controls back from the model.
constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
// Used as the source of every relayed message given to FilterDisplayMessages below.
constexpr std::uint32_t kRelay = 0x45646974;  // 'Edit'

// Builds the main unit's 11-byte identity reply. The firmware version goes into bytes 4 and 5 as
// whole and hundredths, so KestrelReply(1, 21) stands for 1.21. Four zero bytes and F7 follow.
Bytes KestrelReply(std::uint8_t whole, std::uint8_t hundredths) {
    return {0xF0, MFR, 0x25, 0x03, whole, hundredths, 0, 0, 0, 0, 0xF7};
}
// Builds the 7-byte reply of a stand-alone unit, with the version in bytes 4 and 5 as in
// KestrelReply. StandaloneReply(1, 22) is read as 1.22 in the identity cases.
Bytes StandaloneReply(std::uint8_t whole, std::uint8_t hundredths) {
    return {0xF0, MFR, 0x26, 0x01, whole, hundredths, 0xF7};
}
// A fixed 7-byte reply that the Ky state accepts. It carries no version that the tests vary.
Bytes KyReply() {
    return {0xF0, MFR, 0x2D, 0x08, 0x01, 0x00, 0xF7};
}

// An LCD line of the main unit as hosts and relays write it.
Bytes LCDText(std::uint8_t position, const std::string& text) {
    // Byte 5 holds the text length, so LCDText(0, "ABC") gives F0 MFR 25 43 00 03 41 42 43 F7, ten
    // bytes in all.
    Bytes message{0xF0, MFR, 0x25, 0x43, position, static_cast<std::uint8_t>(text.size())};
    message.insert(message.end(), text.begin(), text.end());
    message.push_back(0xF7);
    return message;
}

// Reduces ParseMessage to whether it returned a value. The identity tests expect false for
// replies, because a reply goes on to the base's handling and is not taken as a control.
bool Parse(TesselIOProcessor& processor, const Bytes& bytes) {
    return processor.ParseMessage(bytes.data(), static_cast<std::uint32_t>(bytes.size()))
        .has_value();
}

// Serialises the dictionary as XML property-list text and hands its characters over as the byte
// payload that the message handlers parse.
std::vector<std::uint8_t> AsPayload(const vnl::plist::Dict& dictionary) {
    const std::string xml = vnl::plist::writeXml(dictionary);
    return {xml.begin(), xml.end()};
}

// Each test gets a fresh context and processor. Fields are built in declaration order, so context
// exists before processor and before both handlers that take a reference to it.
class TesselIOProcessorTest : public ::testing::Test {
  protected:
    // Assumes the processor's model is a Tessel_DriverModelData; if the cast failed, the result
    // would dereference null.
    Tessel_DriverModelData& Model() {
        return *dynamic_cast<Tessel_DriverModelData*>(processor.Model());
    }

    DriverContext context;
    // Built with a null second argument, the same way the identity cases build their fresh
    // processors. The model the tests read comes from the processor itself.
    TesselIOProcessor processor{context, nullptr};
    // What the configuration application's messages change.
    ApplicationMessageHandler applicationMessages{context};
    // Shares the context with processor, so UpdateControlColor and the other updates land in the
    // model that Model() returns.
    ExternalUpdates updates{context};
};

// --- Identity ---------------------------------------------------------------

TEST_F(TesselIOProcessorTest, TheFirstReplyOfAKDWChoosesTheAcknowledgementModeByItsVersion) {
    // Each case names the state to enter, given as a pointer to the member function that enters
    // it, plus the reply to feed and the mode that reply should choose.
    struct Case {
        const char* what;
        void (TesselIOProcessor::*enter)(bool);
        Bytes reply;
        std::uint32_t mode;
    };
    // The versions straddle the choice. In the KDW state, 1.22 and 1.30 get acknowledgements while
    // 1.20 falls back to timed release, and the main unit's reply at 1.21 in KDW mode also gets
    // timed release. KD at 1.22 and Ky get no flow control.
    const std::vector<Case> cases = {
        {"KDW 1.22", &TesselIOProcessor::HandleChangeStandaloneKDWState, StandaloneReply(1, 22),
         TesselIOProcessor::kUnitAcknowledges},
        {"KDW 1.30", &TesselIOProcessor::HandleChangeStandaloneKDWState, StandaloneReply(1, 30),
         TesselIOProcessor::kUnitAcknowledges},
        {"KDW 1.20", &TesselIOProcessor::HandleChangeStandaloneKDWState, StandaloneReply(1, 20),
         TesselIOProcessor::kTimedRelease},
        {"KDW2 1.00", &TesselIOProcessor::HandleChangeStandaloneKDW2State, StandaloneReply(1, 0),
         TesselIOProcessor::kUnitAcknowledges},
        {"KD 1.22", &TesselIOProcessor::HandleChangeStandaloneKDState, StandaloneReply(1, 22),
         TesselIOProcessor::kNoFlowControl},
        {"main unit in KDW mode", &TesselIOProcessor::HandleChangeStandaloneKDWState,
         KestrelReply(1, 21), TesselIOProcessor::kTimedRelease},
        {"Ky", &TesselIOProcessor::HandleChangeStandaloneKyState, KyReply(),
         TesselIOProcessor::kNoFlowControl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new context and processor for each case keep one case's confirmed identity and mode
        // from leaking into the next, since a later reply does not change them.
        DriverContext freshContext;
        TesselIOProcessor fresh(freshContext, nullptr);
        (fresh.*c.enter)(true);
        // Entering a stand-alone state leaves the processor waiting for an identity reply.
        EXPECT_TRUE(fresh.IsAwaitingIdentity());
        // An identity reply is no control: it goes on to the base's handling.
        EXPECT_FALSE(Parse(fresh, c.reply));
        EXPECT_FALSE(fresh.IsAwaitingIdentity());
        EXPECT_TRUE(fresh.Handshake().IdentityConfirmed());
        EXPECT_EQ(fresh.AcknowledgementMode(), c.mode);
        // The version flag follows the chosen mode in every case here. That includes KDW2 at 1.00,
        // which reaches acknowledgements without a version of 1.22.
        EXPECT_EQ(fresh.Unit().KDWVersionAtLeast122(),
                  c.mode == TesselIOProcessor::kUnitAcknowledges);
    }
}

TEST_F(TesselIOProcessorTest, ASecondReplyChangesNothingButTheAwaitingFlag) {
    // The first reply decides. The 1.20 reply sets timed release and logs the unit and its
    // firmware, and the 1.22 reply that follows leaves the mode as it was.
    processor.HandleChangeStandaloneKDWState(true);
    vnl::log::Capture capture;
    Parse(processor, StandaloneReply(1, 20));
    EXPECT_TRUE(capture.contains("unit identified: KDW LCD-button unit, firmware 1.20"))
        << capture.all();
    ASSERT_EQ(processor.AcknowledgementMode(), TesselIOProcessor::kTimedRelease);
    Parse(processor, StandaloneReply(1, 22));
    EXPECT_EQ(processor.AcknowledgementMode(), TesselIOProcessor::kTimedRelease);
    EXPECT_TRUE(processor.Handshake().IdentityConfirmed());
}

TEST_F(TesselIOProcessorTest, OnlyTheRepliesOfTheConnectedUnitIdentifyIt) {
    // The main unit does not take an expansion unit's reply, nor a short one.
    Parse(processor, StandaloneReply(1, 22));
    Parse(processor, KyReply());
    Bytes shortReply = KestrelReply(1, 22);
    shortReply.erase(shortReply.begin() + 9);
    Parse(processor, shortReply);
    EXPECT_FALSE(processor.Handshake().IdentityConfirmed());
    EXPECT_TRUE(processor.IsAwaitingIdentity());

    // After switching to the Ky state the roles turn: the KDW reply is rejected and only KyReply
    // confirms the identity.
    processor.HandleChangeStandaloneKyState(true);
    Parse(processor, StandaloneReply(1, 22));
    EXPECT_FALSE(processor.Handshake().IdentityConfirmed());
    Parse(processor, KyReply());
    EXPECT_TRUE(processor.Handshake().IdentityConfirmed());

    // Only the main unit's reply counts as the one applications may ask for.
    EXPECT_TRUE(processor.MessageIsIDReply(KestrelReply(1, 22).data(), 11));
    // MessageIsIDReply accepts the 11-byte main-unit reply and refuses KyReply, even though the
    // processor is now in the Ky state.
    EXPECT_FALSE(processor.MessageIsIDReply(KyReply().data(), 7));
}

TEST_F(TesselIOProcessorTest, AnIdentityRequestOnItsWayToTheUnitIsRemembered) {
    // An identity request to the main unit: the same header as KestrelReply with no version bytes,
    // five bytes in all.
    const Bytes request{0xF0, MFR, 0x25, 0x03, 0xF7};
    // Recognising the request arms ForwardNextIDReply in the handshake.
    EXPECT_TRUE(processor.CheckForExternalIDRequest(request.data(), 5));
    EXPECT_TRUE(processor.Handshake().ForwardNextIDReply());
    // Cut to four bytes, the request loses its F7 and is not recognised, and that call clears the
    // flag again.
    EXPECT_FALSE(processor.CheckForExternalIDRequest(request.data(), 4));
    EXPECT_FALSE(processor.Handshake().ForwardNextIDReply());
}

// --- Output side: lengths and filters ------------------------------------------

TEST_F(TesselIOProcessorTest, LengthOfMessageFollowsTheStatusByte) {
    struct Case {
        Bytes bytes;
        std::uint32_t length;
    };
    // Each case pairs some bytes with the length expected from their first byte. A
    // system-exclusive message runs to its F7 inclusive, or to the end when no F7 is present,
    // which gives 10 for the first case and 5 when a note follows the F7. Channel statuses take 3
    // or 2 bytes, some single statuses take 1, and a leading data byte or an empty buffer gives 0.
    const std::vector<Case> cases = {
        {{0xF0, MFR, 0x25, 0x43, 0x00, 0x01, 0x41, 0x42, 0x43, 0x44}, 10},  // no F7: all
        {{0xF0, MFR, 0x25, 0x03, 0xF7, 0x90, 0x01, 0x02}, 5},
        {{0x93, 0x3C, 0x7F}, 3},
        {{0xE0, 0x00, 0x40}, 3},
        {{0xC5, 0x01}, 2},
        {{0xD0, 0x01}, 2},
        {{0xF1, 0x01}, 2},
        {{0xF3, 0x01}, 2},
        {{0xF6}, 1},
        {{0xF8}, 1},
        {{0xFF}, 1},
        {{0xF2, 0x00, 0x00}, 0},
        {{0xF4}, 0},
        {{0xF5}, 0},
        {{0xF7}, 0},
        {{0x40, 0x00}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(processor.LengthOfMessage(c.bytes.data(), c.bytes.size()), c.length);
    }
}

TEST_F(TesselIOProcessorTest, PassThisMessageLetsThroughWhatTheUnitsShow) {
    struct Case {
        Bytes bytes;
        bool passes;
    };
    // Among the controllers on channel 16, only numbers 20, 22, 103 and 106 pass, and only as full
    // three-byte messages. Most system-exclusive cases come in pairs that differ in one byte or in
    // length, which shows the command bytes that pass and how long each must be. The identity
    // request and any other manufacturer's message are refused.
    const std::vector<Case> cases = {
        {{0xBF, 20, 0x01}, true},
        {{0xBF, 22, 0x01}, true},
        {{0xBF, 103, 0x05}, true},
        {{0xBF, 106, 0x05}, true},
        {{0xBF, 23, 0x01}, false},
        {{0xBF, 102, 0x01}, false},
        {{0xBF, 20}, false},
        {{0xF0, MFR, 0x25, 0x43, 0x00, 0x05, 0x41, 0xF7}, true},
        {{0xF0, MFR, 0x25, 0x43, 0x00, 0x05, 0xF7}, false},  // 7 bytes
        {{0xF0, MFR, 0x25, 0x49, 1, 2, 3, 0xF7}, true},
        {{0xF0, MFR, 0x25, 0x55, 0x01, 0x40, 0x41, 0xF7}, true},
        {{0xF0, MFR, 0x25, 0x55, 0x03, 0x40, 0x41, 0xF7}, false},
        {{0xF0, MFR, 0x25, 0x03, 0xF7}, false},
        {{0xF0, MFR, 0x26, 0x04, 0x00, 0x03, 0x00, 0x41, 0xF7}, true},
        {{0xF0, MFR, 0x26, 0x04, 0x00, 0x03, 0x41, 0xF7}, false},
        {{0xF0, MFR, 0x28, 0x02, 0x00, 0x00, 0x00, 0xF7}, true},
        {{0xF0, MFR, 0x2D, 0x02, 0x00, 0xF7}, true},
        {{0xF0, MFR, 0x2D, 0x02, 0xF7}, false},
        {{0xF0, MFR, 0x2D, 0x04, 0x00, 0x03, 0x00, 0xF7}, true},
        {{0xF0, MFR, 0x2D, 0x08, 0x00, 0x03, 0x00, 0xF7}, false},
        {{0xF0, MFR, 0x30, 0x01, 0x00, 0x03, 0x00, 0xF7}, false},
        {{0xF0, 0x7E, 0x25, 0x43, 0x00, 0x05, 0x41, 0xF7}, false},
        // Too short to hold the unit and command bytes.
        {{0xF0, MFR, 0x25}, false},
        {{0xF0}, false},
        {{0x90, 0x3C, 0x7F}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(
            processor.PassThisMessage(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())),
            c.passes);
    }
}

// Real-time bytes may come anywhere, inside a system-exclusive message too:
// they carry no data, and the message around them reaches the unit whole.
TEST_F(TesselIOProcessorTest, ARealTimeByteInsideDisplayTextLeavesTheTextWhole) {
    // The expected output is ten bytes. Below it is split after byte 7, just past the 'A', so the
    // real-time byte falls between the header with the first character and the rest of the text.
    const Bytes text = LCDText(0, "ABC");
    // Copies the bytes of text from index from up to, but not including, index to.
    const auto at = [&](std::size_t from, std::size_t to) {
        return Bytes(text.begin() + static_cast<std::ptrdiff_t>(from),
                     text.begin() + static_cast<std::ptrdiff_t>(to));
    };
    // Joins head, the real-time byte and tail into one packet.
    const auto with = [](Bytes head, std::uint8_t realTime, const Bytes& tail) {
        head.push_back(realTime);
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    struct Case {
        const char* what;
        std::vector<Bytes> packets;
    };
    // The three cases put F8 inside a single packet, FE in a packet of its own between the two
    // halves, and FA as the first byte of the second half.
    const std::vector<Case> cases = {
        {"one packet", {with(at(0, 7), 0xF8, at(7, text.size()))}},
        {"a packet of its own", {at(0, 7), {0xFE}, at(7, text.size())}},
        {"at the start of the rest", {at(0, 7), with({}, 0xFA, at(7, text.size()))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every packet gets timestamp 0, so only their order and boundaries differ between the
        // cases.
        vnl::midi::PacketList packets;
        for (const Bytes& packet : c.packets) {
            packets.add(0, packet);
        }
        std::array<std::uint8_t, 64> out{};
        // PreprocessOutput returns how many bytes it wrote into out. The text must come back with
        // the real-time byte gone and no other byte lost.
        const std::uint32_t n = processor.PreprocessOutput(packets, out.data(), out.size());
        EXPECT_EQ(Bytes(out.begin(), out.begin() + n), text);
    }
}

TEST_F(TesselIOProcessorTest, RelayedLCDTextBecomesTheDefaultTextOfTheDisplayWithoutAnAction) {
    std::array<std::uint8_t, 64> out{};
    const Bytes hello = LCDText(0x00, "Hello");
    // The message is copied through unchanged and its full length returned, while its text is also
    // stored in the model.
    EXPECT_EQ(
        processor.FilterDisplayMessages(kRelay, hello.data(), hello.size(), out.data(), out.size()),
        hello.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + hello.size()), hello);
    // Position 0 is display 0 of group 0, and the text reaches that display on every layer of the
    // selected keyset.
    VNL_DriverKeyset* keyset = Model().SelectedKeyset();
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        ASSERT_NE(keyset->DisplayAt(layer, 0, 0), nullptr);
        EXPECT_EQ(keyset->DisplayAt(layer, 0, 0)->DefaultText(), "Hello");
    }
    // The same text again goes on: the unit gets what the relay wrote.
    EXPECT_EQ(
        processor.FilterDisplayMessages(kRelay, hello.data(), hello.size(), out.data(), out.size()),
        hello.size());
    // A text cut too short to read keeps the line's text and goes on for the unit to judge.
    const Bytes cut{0xF0, MFR, 0x25, 0x43, 0x00, 0x05, 0xF7};
    // The cut message claims 5 text bytes but ends with F7 right after the length byte, yet all 7
    // bytes are still passed on.
    EXPECT_EQ(
        processor.FilterDisplayMessages(kRelay, cut.data(), cut.size(), out.data(), out.size()),
        cut.size());
    // Layer 1 stands as a sample; its stored text stays "Hello".
    EXPECT_EQ(keyset->DisplayAt(1, 0, 0)->DefaultText(), "Hello");

    // A position past 27 is the second line.
    const Bytes second = LCDText(0x40, "World");
    // Position 0x40, which is 64, is past 27, so the text lands in display 1 of group 0 rather
    // than display 0.
    EXPECT_EQ(processor.FilterDisplayMessages(kRelay, second.data(), second.size(), out.data(),
                                              out.size()),
              second.size());
    EXPECT_EQ(keyset->DisplayAt(0, 0, 1)->DefaultText(), "World");

    // Blanking the first line clears it on every layer and goes on to the unit.
    const Bytes blank{0xF0, MFR, 0x25, 0x44, 0x00, 0x00, 0xF7};
    // Command byte 0x44 with position 0 blanks the first line; layer 3 stands as a sample of every
    // layer.
    EXPECT_EQ(
        processor.FilterDisplayMessages(kRelay, blank.data(), blank.size(), out.data(), out.size()),
        blank.size());
    EXPECT_EQ(keyset->DisplayAt(3, 0, 0)->DefaultText(), "");
}

TEST_F(TesselIOProcessorTest, RelayedMessagesAreSevenBitAndNeverOverrunTheBuffer) {
    // A three-byte controller message on channel 16.
    const Bytes lamp{0xBF, 0x12, 0x05};
    std::array<std::uint8_t, 16> out{};
    EXPECT_EQ(processor.FilterDisplayMessages(kRelay, lamp.data(), 3, out.data(), out.size()), 3u);
    // Given room for only 2 bytes, the three-byte message is not cut short: nothing is written and
    // 0 is returned.
    EXPECT_EQ(processor.FilterDisplayMessages(kRelay, lamp.data(), 3, out.data(), 2), 0u);

    // Text bytes of 80 and above become "?"; counts and positions stay.
    const Bytes accented{0xF0, MFR, 0x25, 0x43, 0x00, 0x03, 0x41, 0xE9, 0x42, 0xF7};
    // The length and the length byte 03 stay the same, because only 0xE9 is replaced, one byte for
    // one.
    ASSERT_EQ(processor.FilterDisplayMessages(kRelay, accented.data(), accented.size(), out.data(),
                                              out.size()),
              accented.size());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + accented.size()),
              (Bytes{0xF0, MFR, 0x25, 0x43, 0x00, 0x03, 0x41, '?', 0x42, 0xF7}));
}

// --- Messages of the configuration application ---------------------------------

TEST_F(TesselIOProcessorTest, LCDButtonUpdatesReachTheLayersButtonsAndDisplays) {
    // One button dictionary, with a name and colour 12, goes under six keys. "5" and "239" are
    // valid button numbers, "240" is past the layer, "-1" and "99999999999" are refused, and "5x"
    // is sent as well, though no log line is checked for it.
    vnl::plist::Dict button;
    button.set(vnl::common::VNL_Key_UserName, "Record");
    button.set("VNLColor", std::int32_t{12});
    vnl::plist::Dict display;
    display.set(vnl::common::VNL_Key_UserName, "Rec");
    vnl::plist::Dict buttons;
    buttons.set("5", button);
    buttons.set("239", button);
    buttons.set("240", button);  // past the layer's buttons
    buttons.set("-1", button);   // no button number
    buttons.set("5x", button);
    buttons.set("99999999999", button);
    vnl::plist::Dict displays;
    displays.set("5", display);
    // The payload names keyset 0 and layer 2, so only that layer may change.
    vnl::plist::Dict payload;
    payload.set(vnl::common::VNL_Key_KeysetIndex, std::int32_t{0});
    payload.set(vnl::common::VNL_Key_LayerIndex, std::int32_t{2});
    payload.set(vnl::common::NL_Key_TesselKyLCDButtonList, buttons);
    payload.set(vnl::common::NL_Key_TesselKyLCDButtonDisplayList, displays);

    vnl::log::Capture log;
    applicationMessages.HandleUpdateTesselLCDButtonsAndDisplays(AsPayload(payload));
    // The handler's lookup of the display list shows in the log.
    EXPECT_TRUE(
        log.contains("HandleUpdateTesselLCDButtonsAndDisplays CFDictionaryGetValueIfPresent "
                     "(NL_Key_TesselKyLCDButtonDisplayList)"));
    // Each refused key is logged by name and skipped, while the valid keys are still applied.
    EXPECT_TRUE(log.contains("\"240\" is no LCD button number"));
    EXPECT_TRUE(log.contains("\"-1\" is no LCD button number"));
    EXPECT_TRUE(log.contains("\"99999999999\" is no LCD button number"));

    VNL_DriverLayer* layer = Model().KeysetAt(0)->LayerAt(2);
    // Buttons sit in control group 24, and button 5 takes both the name and the on colour.
    auto* updated = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(layer->ControlAt(24, 5));
    ASSERT_NE(updated, nullptr);
    EXPECT_EQ(updated->DisplayableName(), "Record");
    EXPECT_EQ(updated->GetOnColor(), 12u);
    EXPECT_EQ(layer->ControlAt(24, 239)->DisplayableName(), "Record");
    // Displays sit in group 4 and are indexed by the same number as their button.
    EXPECT_EQ(layer->DisplayAt(4, 5)->DisplayableName(), "Rec");
    // Other layers are untouched.
    EXPECT_NE(Model().KeysetAt(0)->LayerAt(0)->ControlAt(24, 5)->DisplayableName(), "Record");
}

TEST_F(TesselIOProcessorTest, PayloadsWithoutTheirKeysOrNotADictionaryAreIgnored) {
    vnl::log::Capture log;
    // Malformed XML, with an unclosed key and a dict closed in the wrong place, so it does not
    // parse as a property list.
    const std::string garbage = "<plist><dict><key>x</dict>";
    applicationMessages.HandleUpdateTesselLCDButtonsAndDisplays(
        std::span(reinterpret_cast<const std::uint8_t*>(garbage.data()), garbage.size()));
    // An empty dictionary lacks the keyset index, and the handler reports that key by name.
    applicationMessages.HandleUpdateTesselKyGroups(AsPayload(vnl::plist::Dict{}));
    vnl::plist::Dict noSuchKeyset;
    // Keyset 9 is past the model's keysets. The group list is present, so the missing keyset is
    // what gets reported.
    noSuchKeyset.set(vnl::common::VNL_Key_KeysetIndex, std::int32_t{9});
    noSuchKeyset.set(vnl::common::VNL_Key_TesselKyButtonGroups,
                     vnl::plist::Array{vnl::plist::Value(std::int32_t{1})});
    applicationMessages.HandleUpdateTesselKyGroups(AsPayload(noSuchKeyset));
    EXPECT_TRUE(
        log.contains("HandleUpdateTesselLCDButtonsAndDisplays: the payload is no property list"));
    EXPECT_TRUE(
        log.contains("HandleUpdateTesselKyGroups CFDictionaryGetValueIfPresent "
                     "(VNL_Key_KeysetIndex)"));
    EXPECT_TRUE(log.contains("HandleUpdateTesselKyGroups: there is no keyset 9"));
}

// The application sends a keyset's groups whole after every change, also
// when its last group is gone (deleted, or its creation undone).
TEST_F(TesselIOProcessorTest, AnEmptyGroupListTakesTheLastGroupAway) {
    // One group named "Drums" with buttons "5" and "9" as its members.
    vnl::plist::Dict group;
    group.set(vnl::common::VNL_Key_Name, "Drums");
    group.set(vnl::common::VNL_Key_Group_Members, vnl::plist::Array{"5", "9"});
    vnl::plist::Dict payload;
    payload.set(vnl::common::VNL_Key_KeysetIndex, std::int32_t{0});
    payload.set(vnl::common::VNL_Key_TesselKyButtonGroups,
                vnl::plist::Array{vnl::plist::Value(group)});
    applicationMessages.HandleUpdateTesselKyGroups(AsPayload(payload));
    VNL_DriverKeyset* keyset = Model().KeysetAt(0);
    // The groups are read from the keyset's selected layer, cast to a Tessel_DriverLayer.
    auto* layer = dynamic_cast<Tessel_DriverLayer*>(keyset->LayerAt(keyset->SelectedLayerIndex()));
    ASSERT_NE(layer, nullptr);
    auto* member = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(layer->ControlAt(24, 5));
    ASSERT_EQ(layer->ButtonGroups().size(), 1u);
    // Button 5 is a member of the only group, so it carries group index 0.
    EXPECT_EQ(member->GetButtonGroup(), 0);

    // The same payload with an empty list is still applied: it removes the group and resets its
    // member to kNoButtonGroup.
    payload.set(vnl::common::VNL_Key_TesselKyButtonGroups, vnl::plist::Array{});
    applicationMessages.HandleUpdateTesselKyGroups(AsPayload(payload));
    EXPECT_TRUE(layer->ButtonGroups().empty());
    EXPECT_EQ(member->GetButtonGroup(), VNL_Driver_MultiColorButtonControl::kNoButtonGroup);
}

TEST_F(TesselIOProcessorTest, ControlUpdatesReachOnlyTheControlsOfTheirKind) {
    // The button at keyset 0, layer 1, group 24, control 3. The update calls below take the value
    // first and then the same four indices.
    auto* button =
        dynamic_cast<VNL_Driver_MultiColorButtonControl*>(Model().ControlAt(0, 1, 24, 3));
    ASSERT_NE(button, nullptr);
    updates.UpdateControlColor(21, 0, 1, 24, 3);
    updates.UpdateControlOffColor(5, 0, 1, 24, 3);
    EXPECT_EQ(button->GetOnColor(), 21u);
    EXPECT_EQ(button->GetOffColor(), 5u);
    // No control there, or a control of another kind: nothing happens.
    updates.UpdateControlColor(21, 7, 1, 24, 3);
    updates.UpdateJoystickSensitivity(4, 0, 1, 24, 3);
    EXPECT_EQ(button->GetOnColor(), 21u);

    // Both calls take the keyset index first, and port 5100 is read back unchanged.
    applicationMessages.HandleReverseRBButtons(0, true);
    EXPECT_TRUE(dynamic_cast<Tessel_DriverKeyset*>(Model().KeysetAt(0))->RandBButtonsAreReversed());
    applicationMessages.HandleChangeAppEthernetPort(0, 5100);
    EXPECT_EQ(Model().KeysetAt(0)->EthernetPort(), 5100);
}

TEST_F(TesselIOProcessorTest, TheBankChangeFlagsAreKept) {
    // A new processor starts with both bank flags off, and each setter is read back through its
    // getter.
    EXPECT_FALSE(processor.Banks().IsBankChangeEnabled());
    EXPECT_FALSE(processor.Banks().WasBankChangePerformed());
    processor.Banks().SetBankChangeEnabled(true);
    processor.Banks().SetBankChangePerformed(true);
    EXPECT_TRUE(processor.Banks().IsBankChangeEnabled());
    EXPECT_TRUE(processor.Banks().WasBankChangePerformed());
    // The signature is a fixed 32-bit value that is compared as it stands.
    EXPECT_EQ(processor.EditorSignature(), 0x5465736Cu);
}

// --- What the agent observes in the video editor -------------------------------

// A display action the application sends ('IDAc') follows the playhead
// timecode the agent pushes ('VFTC'); its replacement no longer does.
TEST_F(TesselIOProcessorTest, TheObservedTimecodeReachesTheDisplaysThatFollowIt) {
    // The action goes to display 0 of group 1 at keyset 0, layer 0.
    constexpr std::uint32_t kTimecodeGroup = 1;
    vnl::plist::Dict follows;
    // Action type and procedure are given as plain numbers; with procedure 0x301 the built action
    // follows the pushed timecode.
    follows.set(vnl::common::VNL_Key_ActionType, std::int64_t{0x100208});
    follows.set(vnl::common::VNL_Key_BuiltInCommandProc, std::int64_t{0x301});
    updates.UpdateDisplayAction(follows, 0, 0, kTimecodeGroup, 0);
    // The model builds a BuiltInEditorDisplayAction from that dictionary, and a null cast stops
    // the test here.
    auto* display = dynamic_cast<BuiltInEditorDisplayAction*>(
        Model().DisplayAt(0, 0, kTimecodeGroup, 0)->DisplayAction());
    ASSERT_NE(display, nullptr);
    // After the push, the following display shows the string exactly as given.
    processor.HandleFCPXTimelineTimecodeChange("00:00:10:00");
    EXPECT_EQ(display->Text(), "00:00:10:00");

    // A copy that differs only in its procedure, 0x300, replaces the action.
    vnl::plist::Dict other = follows;
    other.set(vnl::common::VNL_Key_BuiltInCommandProc, std::int64_t{0x300});
    updates.UpdateDisplayAction(other, 0, 0, kTimecodeGroup, 0);
    // The display is fetched again because the replacement is a new action object.
    display = dynamic_cast<BuiltInEditorDisplayAction*>(
        Model().DisplayAt(0, 0, kTimecodeGroup, 0)->DisplayAction());
    ASSERT_NE(display, nullptr);
    processor.HandleFCPXTimelineTimecodeChange("00:00:20:00");
    // The new action ignores the push and keeps showing "01:00:00:00".
    EXPECT_EQ(display->Text(), "01:00:00:00");
}

}  // namespace io_processor_test
