// Displays that show what a host application writes to an emulated surface's
// LCD and timecode display: where the host's characters land, what the unit
// receives, scrolling, and which modes, layers and messages they answer.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDEmulationDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverTimecodeEmulationDisplayAction.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "tests/VNL_MIDI_Drivers/actions/ActionBench.h"
#include "tests/VNL_MIDI_Drivers/actions/HostDisplayMessages.h"

namespace vnl::action_tests {
namespace emulated_host_display_test {

using common::DisplayGroup;
using common::Index;

constexpr std::uint32_t kMainLCD = Index(DisplayGroup::MainLCD);
constexpr std::uint32_t kTimecode = Index(DisplayGroup::Timecode);

// The main unit's first LCD line as the unit takes it: F0 7D 25 43, the
// position, the character count, the characters, F7.
Bytes MainLine0(const std::string& text) {
    Bytes message{0xF0, 0x7D, 0x25, 0x43, 0x00, static_cast<std::uint8_t>(text.size())};
    message.insert(message.end(), text.begin(), text.end());
    message.push_back(0xF7);
    return message;
}

// Source picks the line the display follows (0 the upper, 1 the lower, as the tests show). Width
// is how many kept characters the unit's line shows.
plist::Dict LCDEmulation(std::int32_t source, std::int32_t width) {
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, std::int64_t{0x100003});
    action.set(keys::VNL_Key_DisplaySource, source);
    action.set(keys::VNL_Key_ControlIndex, std::int32_t{0});
    action.set(keys::VNL_Key_Count, std::int32_t{8});
    action.set(keys::VNL_Key_Width, width);
    return action;
}

plist::Dict TimecodeEmulation() {
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, std::int64_t{0x100203});
    return action;
}

class EmulatedHostDisplayTest : public ::testing::Test, public ActionBench {
  protected:
    // Mode 1 is set before each test, so displays answer device byte 0x14 unless a test changes
    // the mode.
    EmulatedHostDisplayTest() { keyset().SetEmulationMode(1); }

    VNL_DriverKeyset& keyset() { return *model->KeysetAt(0); }
    VNL_DriverDisplayControl& display(std::uint32_t group, std::uint32_t index,
                                      std::uint32_t layer = 0) {
        // This keyset's DisplayAt takes the layer first. Layer 0 is the one in view unless a test
        // selects another.
        VNL_DriverDisplayControl* found = keyset().DisplayAt(layer, group, index);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    VNL_DriverLCDEmulationDisplayAction& lcd(std::int32_t source, std::int32_t width = 40,
                                             std::uint32_t index = 0, std::uint32_t layer = 0) {
        // assign installs the built action on the display. The cast yields nullptr if the archive
        // built some other kind of action.
        auto* action = dynamic_cast<VNL_DriverLCDEmulationDisplayAction*>(
            assign(display(kMainLCD, index, layer), LCDEmulation(source, width)));
        EXPECT_NE(action, nullptr);
        return *action;
    }
    VNL_DriverTimecodeEmulationDisplayAction& timecode() {
        auto* action = dynamic_cast<VNL_DriverTimecodeEmulationDisplayAction*>(
            assign(display(kTimecode, 0), TimecodeEmulation()));
        EXPECT_NE(action, nullptr);
        return *action;
    }
    // Hands a host message to the keyset and returns what the unit received in answer. An empty
    // result means the message was not taken.
    Bytes unitGets(const Bytes& host) { return UnitAnswer(keyset(), host); }
    static std::string shown(VNL_DriverDisplayAction& action) { return ShownText(action); }
};

TEST_F(EmulatedHostDisplayTest, TheUpperLineFillsTheStripsAndTheUnitGetsTheLine) {
    VNL_DriverLCDEmulationDisplayAction& upper = lcd(0);
    // Each 7 host characters fill one strip and are kept with a trailing space. So the 56 host
    // characters fill the 64-character line, and a 40-wide display shows its first 40.
    const std::string host = "Track 1Track 2Track 3Track 4Track 5Track 6Track 7Track 8";
    const std::string kept = "Track 1 Track 2 Track 3 Track 4 Track 5 Track 6 Track 7 Track 8 ";
    EXPECT_EQ(unitGets(HostLCD(0x14, 0, host)), MainLine0(kept.substr(0, 40)));
    EXPECT_EQ(upper.LineText(), kept);
    EXPECT_EQ(shown(upper), kept.substr(0, 40));

    // The lower line's display takes none of it.
    VNL_DriverLCDEmulationDisplayAction& lower = lcd(1, 40, 1);
    // The same write again sends the same line, because only the upper display follows it.
    EXPECT_EQ(unitGets(HostLCD(0x14, 0, host)), MainLine0(kept.substr(0, 40)));
    // A line that was never written stays 64 spaces.
    EXPECT_EQ(lower.LineText(), std::string(64, ' '));
}

// Each case starts from a line the host filled with '#' (the kept line
// "####### " eight times) and writes once more.
TEST_F(EmulatedHostDisplayTest, HostWritesLandInPlaceAndStayInsideTheLine) {
    const std::string full(56, '#');
    struct Case {
        const char* what;
        std::int32_t source;
        std::uint8_t offset;
        std::string characters;
        std::string kept;
    };
    const std::string filled = "####### ####### ####### ####### ####### ####### ####### ####### ";
    // Offsets 0 to 55 address the upper line and 56 to 111 the lower. Within a line, offset modulo
    // 7 is the place in a strip, and a write pads the rest of the strip it ends in with spaces.
    // For example, "xyz" at 63 = 56 + 7 starts the lower line's second strip as "xyz     ". Ten
    // characters from 50 split: "012345" fills the upper line's last strip after its first place,
    // and "6789" starts the lower line.
    const std::vector<Case> cases{
        {"lower line, strip 2 start, padded to the strip's end", 1, 63, "xyz",
         "####### xyz     ####### ####### ####### ####### ####### ####### "},
        {"a write across the lines, lower part only", 1, 50, "0123456789",
         "6789    ####### ####### ####### ####### ####### ####### ####### "},
        {"a write across the lines, upper part only", 0, 50, "0123456789",
         "####### ####### ####### ####### ####### ####### ####### #012345 "},
        {"starting inside a strip", 0, 3, "abcdefghij",
         "###abcd efghij  ####### ####### ####### ####### ####### ####### "},
        {"NUL is a space", 0, 0, std::string("a\0b", 3),
         "a b     ####### ####### ####### ####### ####### ####### ####### "},
        {"more characters than the line holds", 1, 106, std::string(40, '*'),
         "####### ####### ####### ####### ####### ####### ####### #****** "},
        {"past the lower line", 1, 112, "zz", filled},
        {"negative offset", 0, 0x7E + 2, "zz", filled},
        {"other line", 1, 0, "zz", filled},
        {"no characters", 0, 0, "", filled},
    };
    for (const Case& c : cases) {
        VNL_DriverLCDEmulationDisplayAction& action = lcd(c.source);
        // Fills the line under test with '#': offset 0 for the upper line, 56 for the lower.
        unitGets(HostLCD(0x14, c.source == 0 ? 0 : 56, full));
        ASSERT_EQ(action.LineText(), filled) << c.what;
        const Bytes unit = unitGets(HostLCD(0x14, c.offset, c.characters));
        EXPECT_EQ(action.LineText(), c.kept) << c.what;
        // The unit hears something exactly when the kept line changed.
        EXPECT_EQ(unit.empty(), c.kept == filled) << c.what;
        // Whatever the write, the line keeps its kLineLength characters.
        EXPECT_EQ(action.LineText().size(), VNL_DriverLCDEmulationDisplayAction::kLineLength);
    }
}

TEST_F(EmulatedHostDisplayTest, TheScrollAmountMovesTheShownPartAndRedraws) {
    VNL_DriverLCDEmulationDisplayAction& wide = lcd(0, 40);
    std::string host;
    // Characters run from '0' to 'z' and wrap, so every shown part is distinct and a wrong start
    // shows up in the compare.
    for (char c = '0'; host.size() < 56; c = c == 'z' ? '0' : static_cast<char>(c + 1)) {
        host.push_back(c);
    }
    unitGets(HostLCD(0x14, 0, host));
    const std::string kept = wide.LineText();

    struct Case {
        std::int32_t width;
        std::uint32_t scroll;
        std::size_t start, length;
    };
    // Each case gives width, scroll amount, and the expected start and length within the
    // 64-character line. Width 40 at scroll 32 shows 64 − 32 = 32 characters, width 24 at scroll
    // 30 shows one character from 23, and width 0 shows nothing.
    for (const Case& c : {Case{40, 0, 0, 40}, Case{40, 32, 32, 32}, Case{24, 30, 23, 1},
                          Case{24, 5, 5, 24}, Case{1, 9, 0, 1}, Case{0, 3, 0, 0}}) {
        // Each case gets a fresh action that is filled again, so no case inherits another's
        // scroll.
        VNL_DriverLCDEmulationDisplayAction& action = lcd(0, c.width);
        unitGets(HostLCD(0x14, 0, host));
        // Cleared so that the check below sees only what the scroll change itself sent.
        io.toUnit.clear();
        keyset().SetEmulatedDisplayScrollAmount(c.scroll);
        std::uint32_t scroll = 0;
        std::uint32_t length = 0;
        action.CalcScrollParameters(scroll, length);
        EXPECT_EQ(scroll, c.start) << "width " << c.width << " scroll " << c.scroll;
        EXPECT_EQ(length, c.length) << "width " << c.width << " scroll " << c.scroll;
        EXPECT_EQ(shown(action), kept.substr(c.start, c.length));
        // The line redrew with the new scroll; a host write keeps it.
        ASSERT_FALSE(io.toUnit.empty());
        // A zero-length part sends no line that could be compared.
        if (c.length > 0) {
            EXPECT_EQ(unitGets(HostLCD(0x14, 0, host)), MainLine0(kept.substr(c.start, c.length)));
        }
    }
}

TEST_F(EmulatedHostDisplayTest, TheTimecodeKeepsTheHostsCellsAndSendsEachDigit) {
    VNL_DriverTimecodeEmulationDisplayAction& action = timecode();
    EXPECT_EQ(shown(action), " 01:00:00:00 ");

    // Rightmost first: cell 9 (not on the unit's eight digits), 8, 7.
    EXPECT_EQ(unitGets({0xF0, 0x00, 0x00, 0x66, 0x14, 0x10, 0x30, 0x31, 0x32, 0xF7}),
              (Bytes{0xBF, 0x67, 0x00, 0xBF, 0x68, 0x28, 0xBF, 0x67, 0x01, 0xBF, 0x68, 0x37}));
    // Cells are two characters each, a character and its dot place, ten across the 20-character
    // text. '0', '1' and '2' land in cells 9, 8 and 7, at positions 18, 16 and 14.
    EXPECT_EQ(action.TimecodeText(), "              2 1 0 ");

    struct Case {
        Bytes host;
        Bytes unit;
        std::string text;
    };
    // Controllers from 0x40 address cells from the right: 0x40 is cell 9, 0x42 cell 7, 0x49 cell
    // 0. 0x4A is past the cells, and this keyset does not take channel 16. The unit hears only
    // changes to its own digits, so writes to cells 9 and 0 send nothing. In the last case only
    // cell 8 changes on the unit, since cell 7 keeps its "5.".
    const std::vector<Case> cases{
        {{0xB0, 0x40, 0x33}, {}, "              2 1 3 "},
        {{0xB0, 0x42, 0x75}, {0xBF, 0x67, 0x01, 0xBF, 0x68, 0x4F}, "              5.1 3 "},
        {{0xB0, 0x49, 0x01}, {}, "A             5.1 3 "},
        {{0xB0, 0x4A, 0x30}, {}, "A             5.1 3 "},
        {{0xBF, 0x40, 0x36}, {}, "A             5.1 3 "},
        // A partial write changes its cells only, as on the unit.
        {{0xF0, 0x00, 0x00, 0x66, 0x14, 0x10, 0x37, 0xF7}, {}, "A             5.1 7 "},
        {{0xF0, 0x00, 0x00, 0x66, 0x14, 0x10, 0x34, 0x39, 0xF7},
         {0xBF, 0x67, 0x00, 0xBF, 0x68, 0x6B},
         "A             5.9 4 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitGets(c.host), c.unit);
        EXPECT_EQ(action.TimecodeText(), c.text);
    }
}

TEST_F(EmulatedHostDisplayTest, TheFirstControllerDigitStartsTheCellText) {
    VNL_DriverTimecodeEmulationDisplayAction& action = timecode();
    // Before any digit arrives the text is the default. The first controller digit replaces it
    // with blank cells and sets its own cell, here 0x45, which is cell 4, as "2.".
    unitGets({0xB0, 0x45, 0x72});
    EXPECT_EQ(action.TimecodeText(), "        2.          ");
}

TEST_F(EmulatedHostDisplayTest, NuendoKeysetsTakeTimecodeOnChannel16) {
    model->AddKeyset(std::make_unique<Tessel_DriverKeyset>(model.get(), "Nuendo", 0x4E75656E,
                                                           "com.steinberg.nuendo"));
    VNL_DriverKeyset& nuendo = *model->KeysetAt(model->NumKeysets() - 1);
    // Mode 2 applies to this keyset only, and the bench's first keyset stays in mode 1.
    nuendo.SetEmulationMode(2);
    VNL_DriverDisplayControl* display = nuendo.DisplayAt(0, kTimecode, 0);
    ASSERT_NE(display, nullptr);
    auto* action =
        dynamic_cast<VNL_DriverTimecodeEmulationDisplayAction*>(assign(*display, TimecodeEmulation()));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->TakesChannel16());
    std::uint8_t out[64];
    // The message goes through the Nuendo keyset's own unmapper, and controller 0x40 on channel 16
    // lands in cell 9.
    nuendo.Unmapper().UnmapMessage(Bytes{0xBF, 0x40, 0x33}, out);
    EXPECT_EQ(action->TimecodeText().substr(18), "3 ");
    // The first keyset's timecode action does not take channel 16.
    EXPECT_FALSE(timecode().TakesChannel16());
}

TEST_F(EmulatedHostDisplayTest, OnlyModesAAndBAnswerWithTheirDeviceByte) {
    VNL_DriverLCDEmulationDisplayAction& line = lcd(0);
    VNL_DriverTimecodeEmulationDisplayAction& clock = timecode();
    struct Case {
        std::uint32_t mode;
        bool responds;
        std::uint8_t device;
    };
    // The last case returns to mode 1, showing that answering comes back after a mode change.
    for (const Case& c : {Case{1, true, 0x14}, Case{2, true, 0x10}, Case{3, false, 0},
                          Case{0, false, 0}, Case{1, true, 0x14}}) {
        keyset().SetEmulationMode(c.mode);
        EXPECT_EQ(line.RespondsToMIDI(), c.responds) << "mode " << c.mode;
        EXPECT_EQ(clock.RespondsToMIDI(), c.responds) << "mode " << c.mode;
        EXPECT_EQ(line.DeviceByte(), c.device);
        EXPECT_EQ(clock.DeviceByte(), c.device);
        // Both device bytes are tried in each mode. Only the mode's own device byte gets an
        // answer, and modes 0 and 3 answer neither.
        for (std::uint8_t device : {0x14, 0x10}) {
            const bool answers = c.responds && device == c.device;
            EXPECT_EQ(!unitGets(HostLCD(device, 0, "Mode")).empty(), answers)
                << "mode " << c.mode << " device " << int(device);
            EXPECT_EQ(!unitGets({0xF0, 0x00, 0x00, 0x66, device, 0x10, 0x30, 0x31, 0xF7}).empty(),
                      answers);
        }
        // A controller message carries no device byte, so it is answered in every mode that
        // responds.
        EXPECT_EQ(!unitGets({0xB0, 0x41, 0x31}).empty(), c.responds);
    }
}

TEST_F(EmulatedHostDisplayTest, AKeysetReadInAModeAttachesItsDisplays) {
    plist::Dict keysetDictionary;
    keysetDictionary.set(keys::VNL_Key_EmulationMode, std::int32_t{2});
    // The keyset is built from a dictionary rather than set through SetEmulationMode, so the mode
    // must take effect while the dictionary is read.
    auto read = std::make_unique<Tessel_DriverKeyset>(model.get(), keysetDictionary);
    VNL_DriverDisplayControl* display = read->DisplayAt(0, kMainLCD, 0);
    ASSERT_NE(display, nullptr);
    auto* action =
        dynamic_cast<VNL_DriverLCDEmulationDisplayAction*>(assign(*display, LCDEmulation(0, 40)));
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->RespondsToMIDI());
    EXPECT_EQ(action->DeviceByte(), 0x10);
}

TEST_F(EmulatedHostDisplayTest, DisplaysOfALayerNotInViewStayAsTheyAre) {
    VNL_DriverLCDEmulationDisplayAction& hidden = lcd(0, 40, 0, 1);
    // Layer 1 is not in view, so the host's write is not taken and the hidden line stays blank.
    EXPECT_TRUE(unitGets(HostLCD(0x14, 0, "Hidden")).empty());
    EXPECT_EQ(hidden.LineText(), std::string(64, ' '));
    keyset().SetSelectedLayerIndex(1);
    // Once layer 1 is selected, the same kind of write reaches the unit and lands in the line.
    EXPECT_FALSE(unitGets(HostLCD(0x14, 0, "Shown")).empty());
    EXPECT_EQ(hidden.LineText().substr(0, 5), "Shown");
}

// Every message is handed over in a buffer of its own size, so that a read
// past its end shows under the address sanitizer.
TEST_F(EmulatedHostDisplayTest, MalformedHostMessagesChangeNothing) {
    VNL_DriverLCDEmulationDisplayAction& line = lcd(0);
    VNL_DriverTimecodeEmulationDisplayAction& clock = timecode();
    // The malformed messages are truncated headers, messages missing F7, data bytes with the high
    // bit set, an unknown command byte after the device byte, and a changed header byte. There are
    // also controller messages cut short or with a high-bit value.
    const std::vector<Bytes> malformed{
        {0xF0},
        {0xF0, 0x00, 0x00},
        {0xF0, 0x00, 0x00, 0x66},
        {0xF0, 0x00, 0x00, 0x66, 0x14},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0xF7},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x00, 0xF7},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x12, 0x80, 0x41, 0xF7},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x10},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x10, 0xF7},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x10, 0x90, 0x31, 0xF7},
        {0xF0, 0x00, 0x00, 0x66, 0x14, 0x11, 0x00, 0x41, 0xF7},
        {0xF0, 0x00, 0x01, 0x66, 0x14, 0x12, 0x00, 0x41, 0xF7},
        {0xB0},
        {0xB0, 0x40},
        {0xB0, 0x40, 0x90},
        {0xBF, 0x41},
    };
    for (const Bytes& host : malformed) {
        EXPECT_TRUE(unitGets(host).empty()) << testing::PrintToString(host);
    }
    // No malformed message changed either display: the line is still blank and the timecode still
    // shows its default.
    EXPECT_EQ(line.LineText(), std::string(64, ' '));
    EXPECT_EQ(clock.TimecodeText(), " 01:00:00:00 ");
}

}  // namespace emulated_host_display_test
}  // namespace vnl::action_tests
