// LCD buttons whose content the host application decides: native LCD-button
// commands of the stand-alone KDW and 24-channel units, and the strip of an
// emulated surface's LCD above each button.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/displays/SVNLRange.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayMIDIorEmulationAction.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/actions/ActionBench.h"
#include "tests/VNL_MIDI_Drivers/actions/HostDisplayMessages.h"

namespace vnl::action_tests {
namespace {

using common::ControlGroup;
using common::DisplayGroup;
using common::Index;
using Action = Tessel_HiResButtonDisplayMIDIorEmulationAction;

// Display-group indices handed to DisplayAt. Each test pairs the KDW buttons with
// HandleChangeStandaloneKDWState and the Ky buttons with HandleChangeStandaloneKyState.
constexpr std::uint32_t kKDWButtons = Index(DisplayGroup::KDWLCDButtons);
constexpr std::uint32_t kKyButtons = Index(DisplayGroup::KyLCDButtons);

// The stand-alone KDW's LCD-button command: F0 7D 26 04, button, command, data, F7.
Bytes KDW(std::uint8_t button, std::uint8_t command, const Bytes& data) {
    // For example, KDW(2, 0x03, Text(2, "Line two")) gives F0 7D 26 04 02 03 02 'L' … 'o' F7.
    // Command 0x01 carries a screen-mode byte, and command 0x03 carries a line (or icon) byte
    // followed by the line's characters.
    Bytes message{0xF0, 0x7D, 0x26, 0x04, button, command};
    message.insert(message.end(), data.begin(), data.end());
    message.push_back(0xF7);
    return message;
}

// The data of the line command is the line number followed by its characters, so Text(1, "Synth
// ") gives {0x01, 'S', 'y', 'n', 't', 'h', ' ', ' '}.
Bytes Text(std::uint8_t line, const std::string& characters) {
    Bytes data{line};
    data.insert(data.end(), characters.begin(), characters.end());
    return data;
}

// The product I/O processor, recording what it would queue for the unit.
class RecordingProcessor : public TesselIOProcessor {
  public:
    using TesselIOProcessor::TesselIOProcessor;
    // Each queued message becomes one entry, in order, so a test can clear toUnit before a step
    // and compare the exact list that step produced.
    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override {
        toUnit.emplace_back(bytes, bytes + length);
    }
    std::vector<Bytes> toUnit;
};

// Only keyset 0 of the processor's model is used.
class HostLCDButtonTest : public ::testing::Test {
  protected:
    VNL_DriverKeyset& keyset() { return *processor.Model()->KeysetAt(0); }
    // Replaces whatever action the display at (layer, group, index) held with a new action of type
    // 0x10070A in the given mode, and returns the one the display now holds. EXPECT is used
    // instead of ASSERT because gtest's ASSERT only works in functions that return void.
    Action& button(std::uint32_t group, std::uint32_t index, std::int64_t mode,
                   std::uint32_t layer = 0) {
        VNL_DriverDisplayControl* display = keyset().DisplayAt(layer, group, index);
        EXPECT_NE(display, nullptr);
        plist::Dict stored;
        stored.set(keys::VNL_Key_ActionType, std::int64_t{0x10070A});
        stored.set(keys::VNL_Key_Mode, mode);
        display->SetAction(
            processor.Parts().ActionCreator()->CreateActionFromArchive(stored, display));
        auto* action = dynamic_cast<Action*>(display->Action());
        EXPECT_NE(action, nullptr);
        return *action;
    }
    // An empty result means the keyset's responders wrote nothing for the unit.
    Bytes unitGets(const Bytes& host) { return UnitAnswer(keyset(), host); }
    static std::string shown(VNL_DriverDisplayAction& action) { return ShownText(action); }

    // The context is declared before the processor, so it is built first; the processor is
    // constructed from it.
    DriverContext context;
    RecordingProcessor processor{context, nullptr};
};

TEST(RangesOverlapTest, EightBitRunsOfTheHostLCD) {
    struct Case {
        SVNLRange a, b;
        bool overlaps;
        SVNLRange overlap;
    };
    // Each range is {start, length}. {3,10} covers 3–12 and {0,7} covers 0–6, so the overlap is
    // {3,4}. {0,3} ends at 2, just before 3, so it does not overlap. {70,1} lies past 63+7 = 70's
    // last cell 69. A zero-length range at 7 still counts as overlapping, with length 0.
    for (const Case& c : {Case{{3, 10}, {0, 7}, true, {3, 4}}, Case{{0, 56}, {14, 7}, true, {14, 7}},
                          Case{{20, 5}, {0, 7}, false, {}}, Case{{5, 9}, {5, 2}, true, {5, 2}},
                          Case{{0, 3}, {3, 7}, false, {}}, Case{{60, 10}, {63, 7}, true, {63, 7}},
                          Case{{64, 2}, {63, 7}, true, {64, 2}}, Case{{70, 1}, {63, 7}, false, {}},
                          Case{{7, 0}, {7, 7}, true, {7, 0}}}) {
        SVNLRange overlap;
        // On failure, the message prints a's start and length, then b's start.
        EXPECT_EQ(RangesOverlap(c.a, c.b, overlap), c.overlaps)
            << int(c.a.start) << "+" << int(c.a.length) << " / " << int(c.b.start);
        if (c.overlaps) {
            EXPECT_EQ(overlap, c.overlap);
        }
    }
}

// With emulation mode 1, the strip starts as "Mode A" on two lines of seven characters. A line
// message is 7 header bytes, 7 characters and F7, which makes 15 bytes.
TEST_F(HostLCDButtonTest, AnEmulatingButtonShowsItsStripOnTwoLines) {
    processor.HandleChangeStandaloneKDWState(true);
    keyset().SetEmulationMode(1);
    Action& action = button(kKDWButtons, 2, Action::kEmulation);
    EXPECT_EQ(shown(action), "Mode A \n       ");
    EXPECT_EQ(action.GetLineCount(), 2);
    EXPECT_EQ(action.GetCharactersPerLine(), 7);
    EXPECT_EQ(action.UnmappedMessageLength(), 15u);

    // Button 2's strip starts at 2 × 7 = 14 on the first row and at 56 + 14 = 70 on the second, so
    // each row of the host LCD holds 56 characters.
    const Bytes line0{0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03, 0x00, 'V', 'o', 'c', 'a', 'l', 's', ' ', 0xF7};
    EXPECT_EQ(unitGets(HostLCD(0x14, 14, "Vocals ")), line0);
    // The strip already holds these characters, so repeating the same write sends nothing.
    EXPECT_TRUE(unitGets(HostLCD(0x14, 14, "Vocals ")).empty()) << "unchanged: nothing sent";
    const Bytes line1{0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03, 0x01, '-', '1', '2', '.', '5', ' ', ' ', 0xF7};
    // The 0x01 comes out as a space in both the message and the shown text.
    EXPECT_EQ(unitGets(HostLCD(0x14, 70, "-12.5\x01 ")), line1) << "control characters are spaces";
    EXPECT_EQ(shown(action), "Vocals \n-12.5  ");
    // One write over both lines and every strip reaches both lines.
    EXPECT_EQ(unitGets(HostLCD(0x14, 0, std::string(112, '=')))
                  .size(),
              2 * line0.size());
    // The 112 '=' characters cover both rows, so button 2 gets one message per line: 2 × 15 bytes.
    EXPECT_EQ(shown(action), "=======\n=======");
}

// Button 7's strip starts at 49 and button 0's at 0. At 52, "xyz" lands on columns 3–5 of button
// 7. At 3, "abcdefghij" fills only columns 3–6 of button 0. At 108, which is 56 + 52, the strip's
// second line gets "pqrs" up to the end at 112. Writes starting at 112 or at 0x80 change nothing.
TEST_F(HostLCDButtonTest, WritesReachTheStripWhereverTheyStart) {
    processor.HandleChangeStandaloneKDWState(true);
    keyset().SetEmulationMode(1);
    Action& last = button(kKDWButtons, 7, Action::kEmulation);
    Action& first = button(kKDWButtons, 0, Action::kEmulation);
    struct Case {
        std::uint8_t offset;
        std::string characters;
        std::string last, first;
    };
    const std::vector<Case> cases{
        {49, "1234567", "1234567\n       ", "Mode A \n       "},
        {52, "xyz", "123xyz7\n       ", "Mode A \n       "},
        {3, "abcdefghij", "123xyz7\n       ", "Modabcd\n       "},
        {108, "pqrstuvw", "123xyz7\n   pqrs", "Modabcd\n       "},
        {0x80, "zz", "123xyz7\n   pqrs", "Modabcd\n       "},
        {112, "zz", "123xyz7\n   pqrs", "Modabcd\n       "},
    };
    for (const Case& c : cases) {
        unitGets(HostLCD(0x14, c.offset, c.characters));
        EXPECT_EQ(shown(last), c.last) << "offset " << int(c.offset);
        EXPECT_EQ(shown(first), c.first) << "offset " << int(c.offset);
    }
}

// Eight strips of seven make 56 characters per row, so index 8 has no strip and keeps its default
// text.
TEST_F(HostLCDButtonTest, OnlyTheFirstEightButtonsHaveAStrip) {
    processor.HandleChangeStandaloneKyState(true);
    keyset().SetEmulationMode(1);
    Action& eighth = button(kKyButtons, 7, Action::kEmulation);
    Action& ninth = button(kKyButtons, 8, Action::kEmulation);
    unitGets(HostLCD(0x14, 0, std::string(112, '#')));
    EXPECT_EQ(shown(eighth), "#######\n#######");
    EXPECT_EQ(shown(ninth), "Mode A \n       ");
}

// In mode 2 the strip shows "Mode B" and answers only device byte 0x10. In mode 3 the action stops
// responding. Going back to mode 1 restores device byte 0x14.
TEST_F(HostLCDButtonTest, TheModeLetterAndDeviceByteFollowTheKeyset) {
    processor.HandleChangeStandaloneKDWState(true);
    keyset().SetEmulationMode(2);
    Action& action = button(kKDWButtons, 1, Action::kEmulation);
    EXPECT_EQ(shown(action), "Mode B \n       ");
    EXPECT_TRUE(unitGets(HostLCD(0x14, 7, "Guitar ")).empty());
    EXPECT_FALSE(unitGets(HostLCD(0x10, 7, "Guitar ")).empty());
    keyset().SetEmulationMode(3);
    EXPECT_FALSE(action.RespondsToMIDI());
    EXPECT_EQ(shown(action), "Mode  \n       ");
    keyset().SetEmulationMode(1);
    EXPECT_TRUE(action.RespondsToMIDI());
    EXPECT_EQ(action.DeviceByte(), 0x14);
    EXPECT_FALSE(unitGets(HostLCD(0x14, 7, "Bass   ")).empty());

    // A native button keeps its content whatever the mode.
    Action& native = button(kKDWButtons, 3, Action::kNativeMIDI);
    // A native button starts as two lines and takes the line command directly. Its content and its
    // response do not depend on the emulation mode.
    EXPECT_EQ(shown(native), "Native\nMIDI");
    EXPECT_FALSE(unitGets(KDW(3, 0x03, Text(1, "Synth  "))).empty());
    keyset().SetEmulationMode(2);
    EXPECT_EQ(shown(native), "       \nSynth  ");
    EXPECT_TRUE(native.RespondsToMIDI());
}

// Screen mode 0x01 gives three lines of eight characters. Valid commands are passed on to the unit
// unchanged.
TEST_F(HostLCDButtonTest, NativeKDWScreenModesAndData) {
    processor.HandleChangeStandaloneKDWState(true);
    Action& action = button(kKDWButtons, 2, Action::kNativeMIDI);
    const Bytes threeLines = KDW(2, 0x01, {0x01});
    EXPECT_EQ(unitGets(threeLines), threeLines) << "passed on to the unit";
    EXPECT_EQ(shown(action), "        \n        \n        ");
    EXPECT_EQ(action.GetLineCount(), 3);
    EXPECT_EQ(action.GetCharactersPerLine(), 8);

    const Bytes line2 = KDW(2, 0x03, Text(2, "Line two"));
    EXPECT_EQ(unitGets(line2), line2);
    EXPECT_EQ(shown(action), "        \n        \nLine two");
    struct Refused {
        const char* what;
        Bytes host;
    };
    // Each of these is refused: a line shorter than the layout's width, a line past the last one,
    // an unknown mode byte, a button with no action here, and an unhandled command. None of them
    // changes the layout or the text.
    for (const Refused& r : {Refused{"seven characters", KDW(2, 0x03, Text(0, "Seven c"))},
                             Refused{"line outside the layout", KDW(2, 0x03, Text(3, "Line 3!!"))},
                             Refused{"unknown screen mode", KDW(2, 0x01, {0x05})},
                             Refused{"another button", KDW(3, 0x01, {0x00})},
                             Refused{"another command", KDW(2, 0x02, {0x00})}}) {
        EXPECT_TRUE(unitGets(r.host).empty()) << r.what;
        EXPECT_EQ(shown(action), "        \n        \nLine two") << r.what;
        EXPECT_EQ(action.GetLineCount(), 3) << r.what;
    }

    struct Mode {
        std::uint8_t modeByte;
        std::int32_t lines, characters;
    };
    // For example, mode 0x00 gives four lines of ten characters joined by three newlines: 4 × 11 −
    // 1 = 43 characters.
    for (const Mode& m : {Mode{0x00, 4, 10}, Mode{0x02, 2, 7}, Mode{0x41, 1, 1}}) {
        EXPECT_FALSE(unitGets(KDW(2, 0x01, {m.modeByte})).empty());
        EXPECT_EQ(action.GetLineCount(), m.lines);
        EXPECT_EQ(action.GetCharactersPerLine(), m.characters);
        EXPECT_EQ(shown(action).size(), std::size_t(m.lines * (m.characters + 1) - 1));
    }

    // An icon: no text; the screen data names the icon.
    EXPECT_FALSE(unitGets(KDW(2, 0x01, {0x40})).empty());
    // In icon mode 0x40, the line command's byte after 0x00 sets the icon number. GetDisplayText
    // then writes nothing and returns 0, and the line count stays at the 1 set by mode 0x41.
    EXPECT_EQ(action.GetMIDIDisplayMode(), Action::kIconDisplay);
    EXPECT_FALSE(unitGets(KDW(2, 0x03, {0x00, 0x17})).empty());
    EXPECT_EQ(action.GetMIDIIconNumber(), 0x17);
    char text[8] = "unset";
    EXPECT_EQ(action.GetDisplayText(text, sizeof text), 0u);
    EXPECT_STREQ(text, "unset");
    EXPECT_EQ(action.GetLineCount(), 1) << "the icon keeps the last layout";
}

TEST_F(HostLCDButtonTest, TheButtonDrawsTheHostsLinesOrIcon) {
    processor.HandleChangeStandaloneKDWState(true);
    Action& action = button(kKDWButtons, 2, Action::kNativeMIDI);
    VNL_DriverDisplayControl& display = *keyset().DisplayAt(0, kKDWButtons, 2);
    unitGets(KDW(2, 0x01, {0x01}));
    unitGets(KDW(2, 0x03, Text(1, "Line one")));
    // Clearing first means only what Display() queues is compared.
    processor.toUnit.clear();
    display.Display();
    const auto line = [](std::uint8_t number, const std::string& text) {
        Bytes message{0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03, number};
        message.insert(message.end(), text.begin(), text.end());
        message.push_back(0xF7);
        return message;
    };
    // A three-line layout is drawn as one message per line, blank lines padded with spaces, and
    // the display is 8 wide. In icon mode one message carries the icon number and the width is 0.
    EXPECT_EQ(processor.toUnit, (std::vector<Bytes>{line(0, "        "), line(1, "Line one"),
                                                    line(2, "        ")}));
    EXPECT_EQ(display.DisplayWidth(), 8u);

    unitGets(KDW(2, 0x01, {0x40}));
    unitGets(KDW(2, 0x03, {0x00, 0x17}));
    processor.toUnit.clear();
    display.Display();
    EXPECT_EQ(processor.toUnit,
              (std::vector<Bytes>{{0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03, 0x00, 0x17, 0xF7}}));
    EXPECT_EQ(display.DisplayWidth(), 0u);
    EXPECT_EQ(action.GetMIDIIconNumber(), 0x17);
}

// Activate queues the button's screen-mode command. The native button sends its current mode
// (0x01, then 0x40), and the emulating button sends 0x02. Only three messages are expected, so the
// unitGets call between the activations adds nothing to toUnit.
TEST_F(HostLCDButtonTest, ActivationSendsTheScreenLayout) {
    processor.HandleChangeStandaloneKDWState(true);
    keyset().SetEmulationMode(1);
    Action& native = button(kKDWButtons, 4, Action::kNativeMIDI);
    Action& emulating = button(kKDWButtons, 5, Action::kEmulation);
    unitGets(KDW(4, 0x01, {0x01}));
    processor.toUnit.clear();
    native.Activate();
    emulating.Activate();
    unitGets(KDW(4, 0x01, {0x40}));
    native.Activate();
    EXPECT_EQ(processor.toUnit,
              (std::vector<Bytes>{{0xF0, 0x7D, 0x26, 0x04, 0x04, 0x01, 0x01, 0xF7},
                                  {0xF0, 0x7D, 0x26, 0x04, 0x05, 0x01, 0x02, 0xF7},
                                  {0xF0, 0x7D, 0x26, 0x04, 0x04, 0x01, 0x40, 0xF7}}));
}

// Ky button 27 is button 3 of bank 1. The colour command (0x00, on 0x05, off 0x06) goes only to
// the bank in view, updates both the action and the light control, and is not answered.
TEST_F(HostLCDButtonTest, TheTwentyFourChannelUnitAddressesButtonsInTheBankInView) {
    processor.HandleChangeStandaloneKyState(true);
    Action& bank0 = button(kKyButtons, 3, Action::kNativeMIDI);
    Action& bank1 = button(kKyButtons, 27, Action::kNativeMIDI);
    const Bytes colours{0xF0, 0x7D, 0x2D, 0x04, 0x03, 0x00, 0x05, 0x06, 0xF7};
    EXPECT_TRUE(unitGets(colours).empty()) << "the host's own message goes on unanswered";
    EXPECT_EQ(bank0.OnColour(), 0x05);
    EXPECT_EQ(bank0.OffColour(), 0x06);
    EXPECT_EQ(bank1.OnColour(), 0x00);
    auto* light = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(
        keyset().ControlAt(0, Index(ControlGroup::KyLCDButtons), 3));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->GetOnColor(), 0x05u);
    EXPECT_EQ(light->GetOffColor(), 0x06u);

    auto& product = dynamic_cast<Tessel_DriverKeyset&>(keyset());
    // After switching to bank 1, the same button byte reaches index 27. Mode 0x00 gives it four
    // lines and is passed on, while bank 0 keeps two.
    ASSERT_TRUE(product.SetTesselKyBank(1));
    const Bytes mode{0xF0, 0x7D, 0x2D, 0x04, 0x03, 0x01, 0x00, 0xF7};
    EXPECT_EQ(unitGets(mode), mode);
    EXPECT_EQ(bank1.GetLineCount(), 4);
    EXPECT_EQ(bank0.GetLineCount(), 2);
}

// Every message is handed over in a buffer of its own size, so that a read
// past its end shows under the address sanitizer.
TEST_F(HostLCDButtonTest, MalformedHostMessagesChangeNothing) {
    // These messages are truncated, lack F7 or data, or carry offset 0xFF. Each one answers
    // nothing and leaves both buttons as they started.
    processor.HandleChangeStandaloneKDWState(true);
    keyset().SetEmulationMode(1);
    Action& native = button(kKDWButtons, 2, Action::kNativeMIDI);
    Action& emulating = button(kKDWButtons, 0, Action::kEmulation);
    const std::vector<Bytes> malformed{
        {0xF0},
        {0xF0, 0x7D, 0x26, 0x04},
        {0xF0, 0x7D, 0x26, 0x04, 0x02},
        {0xF0, 0x7D, 0x26, 0x04, 0x02, 0x01},
        {0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03},
        {0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03, 0x00},
        {0xF0, 0x7D, 0x26, 0x04, 0x02, 0x03, 0x00, 0xF7},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 0xF7},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0xFF, 0x41, 0xF7},
    };
    for (const Bytes& host : malformed) {
        EXPECT_TRUE(unitGets(host).empty()) << testing::PrintToString(host);
    }
    EXPECT_EQ(shown(native), "Native\nMIDI");
    EXPECT_EQ(native.GetLineCount(), 2);
    EXPECT_EQ(shown(emulating), "Mode A \n       ");
}

// Without a stand-alone unit state, neither kind of button answers. With the 24-channel state on,
// the KDW group still stays silent.
TEST_F(HostLCDButtonTest, OnlyTheStandaloneUnitsButtonsAnswer) {
    keyset().SetEmulationMode(1);
    Action& emulating = button(kKDWButtons, 0, Action::kEmulation);
    Action& native = button(kKDWButtons, 1, Action::kNativeMIDI);
    EXPECT_TRUE(unitGets(HostLCD(0x14, 0, "Drums  ")).empty());
    EXPECT_TRUE(unitGets(KDW(1, 0x01, {0x01})).empty());
    EXPECT_EQ(shown(emulating), "Mode A \n       ");
    EXPECT_EQ(native.GetLineCount(), 2);
    processor.HandleChangeStandaloneKyState(true);
    EXPECT_TRUE(unitGets(HostLCD(0x14, 0, "Drums  ")).empty()) << "a KDW button on the 24-channel unit";
}

TEST_F(HostLCDButtonTest, AButtonOfAHiddenLayerWaitsForItsLayer) {
    // A button on layer 1 does not answer while layer 0 is in use, and it keeps its two-line
    // layout.
    processor.HandleChangeStandaloneKDWState(true);
    Action& hidden = button(kKDWButtons, 2, Action::kNativeMIDI, 1);
    EXPECT_TRUE(unitGets(KDW(2, 0x01, {0x01})).empty());
    EXPECT_EQ(hidden.GetLineCount(), 2);
}

}  // namespace
}  // namespace vnl::action_tests
