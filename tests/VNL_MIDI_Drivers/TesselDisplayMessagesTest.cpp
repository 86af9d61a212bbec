/*
 * Checks how Tessel_Driver_Constants turns display text into outgoing MIDI bytes, and how it reads
 * host display messages back into text. Each test calls the fixture's Line or Part helper. The
 * helper runs one encoder call inside Build with a chosen buffer capacity and returns its result
 * flag and the bytes it wrote. The constants object reads the fixture's mode field through a
 * lambda on every call. A test can therefore change which groups and buttons are accepted just by
 * assigning mode before its next call. Expected messages are built with Concat, Text and Blanks so
 * that padding counts stay visible.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ToSevenBitASCII.h"
#include "tests/VNL_MIDI_Drivers/GuardedBuild.h"
#include "tests/support/ByteStrings.h"

namespace {

using namespace vnl::driver_tests;

using vnl::test_support::Concat;
using vnl::test_support::Text;

// Padding as it appears in the message: count copies of 0x20, the space character, added after
// short text.
Bytes Blanks(std::size_t count) {
    return Bytes(count, 0x20);
}

class DisplayMessagesTest : public ::testing::Test {
  protected:
    // Full-line encode. The buffer length is passed followed by the attribute, with no offset.
    // Capacity defaults to 256, so only the short-buffer tests limit it.
    Built Line(std::uint32_t group, std::uint32_t display, const std::string& text,
               std::uint32_t capacity = 256, std::uint32_t attribute = 0) {
        return Build(capacity, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.DisplayGroupAndTextToOutgoingMIDIMessage(group, display, text, buffer,
                                                                      length, attribute, true);
        });
    }
    // Partial encode at a character offset. This overload takes the offset before the length and
    // always sends attribute 0.
    Built Part(std::uint32_t group, std::uint32_t display, const std::string& text,
               std::uint32_t offset, std::uint32_t capacity = 256) {
        return Build(capacity, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.DisplayGroupAndTextToOutgoingMIDIMessage(group, display, text, buffer,
                                                                      offset, length, 0, true);
        });
    }

    StandaloneMode mode = StandaloneMode::None;
    // The lambda captures this, so the constants see whatever mode holds at call time, not at
    // construction.
    Tessel_Driver_Constants constants{[this] { return mode; }};
};

// Displays 0 and 1 are 40 characters wide: 'Hello' plus 35 blanks matches the count byte 0x28.
// Displays 3 and 5 use another form whose count byte 0x18 matches 24 characters. So 30 x's are cut
// to 24, and empty text becomes 24 blanks.
TEST_F(DisplayMessagesTest, MainLCDLinesArePaddedOrCutToTheirWidth) {
    Built built = Line(0, 1, "Hello");
    EXPECT_TRUE(built.result);
    EXPECT_EQ(built.bytes,
              Concat({{0xF0, MFR, 0x25, 0x43, 0x40, 0x28}, Text("Hello"), Blanks(35), {0xF7}}));

    built = Line(0, 3, std::string(30, 'x'));
    EXPECT_EQ(built.bytes,
              Concat({{0xF0, MFR, 0x25, 0x55, 0x01, 0x20, 0x18}, Bytes(24, 'x'), {0xF7}}));
    built = Line(0, 5, "");
    EXPECT_EQ(built.bytes, Concat({{0xF0, MFR, 0x25, 0x55, 0x01, 0x60, 0x18}, Blanks(24), {0xF7}}));
}

// With 'ABC' the message costs 6 header bytes, the text and 0xF7. Capacity 10 holds 6+3+1, so the
// padding is dropped. Capacity 8 holds one letter and capacity 7 holds a count of 0. Capacity 6
// cannot fit the terminator, so the call fails and leaves bytes empty.
TEST_F(DisplayMessagesTest, AShortBufferDropsThePaddingThenCutsTheText) {
    EXPECT_EQ(Line(0, 0, "ABC", 10).bytes,
              (Bytes{0xF0, MFR, 0x25, 0x43, 0x00, 0x03, 'A', 'B', 'C', 0xF7}));
    EXPECT_EQ(Line(0, 0, "ABC", 8).bytes, (Bytes{0xF0, MFR, 0x25, 0x43, 0x00, 0x01, 'A', 0xF7}));
    EXPECT_EQ(Line(0, 0, "ABC", 7).bytes, (Bytes{0xF0, MFR, 0x25, 0x43, 0x00, 0x00, 0xF7}));
    const Built tooShort = Line(0, 0, "ABC", 6);
    EXPECT_FALSE(tooShort.result);
    EXPECT_TRUE(tooShort.bytes.empty());
}

TEST_F(DisplayMessagesTest, TextIsSevenBitASCII) {
    // Each multi-byte UTF-8 sequence collapses to one '?', so é, € and the four-byte sequence each
    // give one. The stray bytes 0xFF and 0x80 give one each. A lead byte with no continuation
    // still gives one.
    EXPECT_EQ(ToSevenBitASCII("Caf\xC3\xA9 \xE2\x82\xAC \xFF\x80 ok"), "Caf? ? ?? ok");
    EXPECT_EQ(ToSevenBitASCII("\xF0\x9F\x8E\xB9!"), "?!");
    EXPECT_EQ(ToSevenBitASCII("\xC3"), "?");
    // After conversion the text is 3 characters, padded with 37 blanks to the 40-wide line.
    EXPECT_EQ(Line(0, 0, "\xC3\xA9t\xC3\xA9", 64).bytes,
              Concat({{0xF0, MFR, 0x25, 0x43, 0x00, 0x28}, Text("?t?"), Blanks(37), {0xF7}}));
}

// Refused pairs are display 6 and 240 in group 0, group 5, and display 1 of group 1. Partial
// writes to a bad display are refused too.
TEST_F(DisplayMessagesTest, DisplaysWithoutARowAreRefused) {
    EXPECT_FALSE(Line(0, 6, "x").result);
    EXPECT_FALSE(Line(0, 240, "x").result);
    EXPECT_FALSE(Line(5, 0, "x").result);
    EXPECT_FALSE(Line(1, 1, "01:02:03:04").result);
    EXPECT_FALSE(Part(0, 6, "x", 0).result);
    EXPECT_FALSE(Part(2, 0, "x", 0).result);
}

TEST_F(DisplayMessagesTest, TimecodeShowsDigitsRightToLeft) {
    const Bytes header{0xF0, MFR, 0x25, 0x49};
    // patterns of 4, 0, 3, 0, 2, 0, 1, 0
    EXPECT_EQ(Line(1, 0, "01:02:03:04").bytes,
              Concat({header, {0x6A, 0x7D, 0x2F, 0x7D, 0x37, 0x7D, 0x28, 0x7D}, {0xF7}}));
    // A string this short yields eight copies of 0x7D, the pattern the segment-map test lists for
    // '0'.
    EXPECT_EQ(Line(1, 0, "01:02").bytes, Concat({header, Bytes(8, 0x7D), {0xF7}}));
    // An emulated surface's ten cells (character and dot): cells 1 to 8, as
    // the digit messages at offsets 1 to 8 place them.
    EXPECT_EQ(Line(1, 0, "A 0 1 2 3.4 5 6 7 8.").bytes,
              Concat({header, {0x29, 0x5F, 0x4F, 0x6A, 0x2F, 0x37, 0x28, 0x7D}, {0xF7}}));
    // Read right to left, the trailing \x01 gives 0x00, like '\t' in the map test. The remaining
    // patterns are 0x04, like '_' and 'z'.
    EXPECT_EQ(Line(1, 0, "ab;cd;ef;g\x01").bytes,
              Concat({header, {0x00, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, {0xF7}}));
    // Four header bytes, eight patterns and 0xF7 make 13 bytes, so capacity 12 fails and 13
    // succeeds.
    EXPECT_FALSE(Line(1, 0, "01:02:03:04", 12).result);
    EXPECT_TRUE(Line(1, 0, "01:02:03:04", 13).result);
}

TEST_F(DisplayMessagesTest, TimecodeDigitUpdatesUseTheSegmentMap) {
    struct Case {
        char character;
        std::uint8_t pattern;
    };
    for (const Case& c :
         {Case{'0', 0x7D}, Case{'1', 0x28}, Case{'2', 0x37}, Case{'3', 0x2F}, Case{'4', 0x6A},
          Case{'5', 0x4F}, Case{'6', 0x5F}, Case{'7', 0x29}, Case{'8', 0x7F}, Case{'9', 0x6B},
          Case{' ', 0x00}, Case{'-', 0x02}, Case{'A', 0x7B}, Case{'H', 0x5A}, Case{'P', 0x73},
          Case{'_', 0x04}, Case{'z', 0x04}, Case{'\t', 0x00}}) {
        SCOPED_TRACE(c.character);
        // Each digit goes out as two three-byte 0xBF messages: the first carries the cell, the
        // second the pattern. Offset 3 gives cell 5 and offset 8 gives cell 0, so the cell is 8
        // minus the offset.
        const Built built = Part(1, 0, std::string(1, c.character), 3);
        EXPECT_TRUE(built.result);
        EXPECT_EQ(built.bytes, (Bytes{0xBF, 0x67, 0x05, 0xBF, 0x68, c.pattern}));
    }
    EXPECT_EQ(Part(1, 0, "1", 8).bytes, (Bytes{0xBF, 0x67, 0x00, 0xBF, 0x68, 0x28}));
    // Offsets 0 and 9 fall outside the cells, so the call succeeds but writes nothing.
    for (std::uint32_t offset : {0u, 9u}) {
        const Built built = Part(1, 0, "1", offset);
        EXPECT_TRUE(built.result);
        EXPECT_TRUE(built.bytes.empty());
    }
    // The two messages need 6 bytes, so capacity 5 fails.
    EXPECT_FALSE(Part(1, 0, "1", 3, 5).result);
}

TEST_F(DisplayMessagesTest, MainLCDPartialUpdatesStayInsideTheLine) {
    // Display 1 starts at 0x40 in the full-line message, so offset 5 gives 0x45 with a count of 3.
    EXPECT_EQ(Part(0, 1, "XYZ", 5).bytes,
              (Bytes{0xF0, MFR, 0x25, 0x43, 0x45, 0x03, 'X', 'Y', 'Z', 0xF7}));
    // the characters past the line's end would land on the next display
    EXPECT_EQ(Part(0, 0, "ABCDE", 38).bytes,
              (Bytes{0xF0, MFR, 0x25, 0x43, 0x26, 0x02, 'A', 'B', 0xF7}));
    // The 24-wide displays clip partial text as well: 30 q's from offset 0 become 24.
    EXPECT_EQ(Part(0, 2, std::string(30, 'q'), 0).bytes,
              Concat({{0xF0, MFR, 0x25, 0x55, 0x01, 0x00, 0x18}, Bytes(24, 'q'), {0xF7}}));
    // Offset 40 lies past display 1's 40 characters and is refused.
    EXPECT_FALSE(Part(0, 1, "x", 40).result);
}

TEST_F(DisplayMessagesTest, KDWLCDButtonsOnlyWhenAKDWRunsStandalone) {
    // In mode None the group 2 button is refused.
    EXPECT_FALSE(Line(2, 3, "Play", 256, 1).result);
    for (StandaloneMode m : {StandaloneMode::KDW, StandaloneMode::KDW2}) {
        mode = m;
        // In KDW and KDW2 the attribute 1 appears as the byte before the text, and the button text
        // is not padded.
        EXPECT_EQ(Line(2, 3, "Play", 256, 1).bytes,
                  (Bytes{0xF0, MFR, 0x26, 0x04, 0x03, 0x03, 0x01, 'P', 'l', 'a', 'y', 0xF7}));
        // Capacity 10 leaves 7 header bytes, 2 letters and 0xF7, so 'Play' is cut to 'Pl'.
        EXPECT_EQ(Line(2, 3, "Play", 10, 1).bytes,
                  (Bytes{0xF0, MFR, 0x26, 0x04, 0x03, 0x03, 0x01, 'P', 'l', 0xF7}));
        EXPECT_FALSE(Line(2, 8, "Play").result);
        // Capacity 7 is all header with no room for even the terminator, so the call fails.
        EXPECT_FALSE(Line(2, 3, "Play", 7).result);
    }
    mode = StandaloneMode::KD;
    EXPECT_FALSE(Line(2, 3, "Play").result);
}

// Groups 3 and 4 are accepted only in Ky mode. Display 1 of group 3 pads to 40 like the main LCD,
// display 2 is refused, and button 29 with attribute 2 goes out unpadded.
TEST_F(DisplayMessagesTest, TesselKyLinesAndLCDButtons) {
    EXPECT_FALSE(Line(3, 0, "Hi").result);
    EXPECT_FALSE(Line(4, 0, "Hi").result);
    mode = StandaloneMode::Ky;
    EXPECT_EQ(Line(3, 1, "Hi").bytes,
              Concat({{0xF0, MFR, 0x2D, 0x01, 0x40, 0x28}, Text("Hi"), Blanks(38), {0xF7}}));
    EXPECT_FALSE(Line(3, 2, "Hi").result);
    EXPECT_EQ(Line(4, 29, "Rec", 256, 2).bytes,
              (Bytes{0xF0, MFR, 0x2D, 0x04, 0x05, 0x03, 0x02, 'R', 'e', 'c', 0xF7}));
    // At offset 3 the partial call yields the same bytes as the full call, so the offset does not
    // shift button text here.
    EXPECT_EQ(Part(4, 29, "Rec", 3).bytes, Line(4, 29, "Rec").bytes);
}

TEST_F(DisplayMessagesTest, TesselKyPartialLinesUseFieldsOfAFifth) {
    mode = StandaloneMode::Ky;
    // Offset 8 with 3 letters adds 5 blanks for a count of 8, ending at 16. Offset 36 pads to a
    // count of 4, ending at the 40-character line end. Offset 0 on display 1 still writes the
    // whole line.
    EXPECT_EQ(Part(3, 0, "abc", 8).bytes,
              Concat({{0xF0, MFR, 0x2D, 0x01, 0x08, 0x08}, Text("abc"), Blanks(5), {0xF7}}));
    EXPECT_EQ(
        Part(3, 1, "0123456789", 0).bytes,
        Concat({{0xF0, MFR, 0x2D, 0x01, 0x40, 0x28}, Text("0123456789"), Blanks(30), {0xF7}}));
    EXPECT_EQ(Part(3, 0, "abc", 36).bytes,
              Concat({{0xF0, MFR, 0x2D, 0x01, 0x24, 0x04}, Text("abc"), Blanks(1), {0xF7}}));
    // Offset 40 is past the line and refused. Outside Ky mode, group 3 is refused even at a valid
    // offset.
    EXPECT_FALSE(Part(3, 0, "abc", 40).result);
    mode = StandaloneMode::None;
    EXPECT_FALSE(Part(3, 0, "abc", 8).result);
}

// One read-back case: the display read for, the host message, the text before the call, the
// expected return, and the text after.
struct ReadCase {
    std::uint32_t display;
    Bytes message;
    std::string before;
    bool ok;
    std::string after;
};

TEST_F(DisplayMessagesTest, HostDisplayMessagesAreReadBackIntoText) {
    // Writing starts at the message's position and drops everything after what it writes, so
    // '0123456789' with ABC at 5 becomes '01234ABC'. An empty string is space-filled up to the
    // position. On the 24-wide displays the position is taken from each display's base, so 0x23
    // lands at 3 for display 3 but is refused for display 2. Position 0x1A is past display 2's 24
    // characters. A wrong command byte, position 0x40 on display 0, or a count with no characters
    // returns false and leaves the text untouched.
    const std::vector<ReadCase> cases{
        // a position between the two lines counts as the second line's start
        {1,
         {0xF0, MFR, 0x25, 0x43, 0x2D, 0x05, 'H', 'e', 'l', 'l', 'o', 0xF7},
         "old",
         true,
         "Hello"},
        {0,
         {0xF0, MFR, 0x25, 0x43, 0x05, 0x03, 'A', 'B', 'C', 0xF7},
         "0123456789",
         true,
         "01234ABC"},
        {0, {0xF0, MFR, 0x25, 0x43, 0x03, 0x01, 'A', 0xF7}, "", true, "   A"},
        {0, {0xF0, MFR, 0x25, 0x43, 0x40, 0x01, 'A', 0xF7}, "x", false, "x"},
        {0,
         {0xF0, MFR, 0x25, 0x43, 0x26, 0x05, 'A', 'B', 'C', 'D', 'E', 0xF7},
         "",
         true,
         std::string(38, ' ') + "AB"},
        // the count cannot reach past the message
        {0, {0xF0, MFR, 0x25, 0x43, 0x00, 0x10, 'A', 'B', 0xF7}, "zzzz", true, "AB"},
        {3, {0xF0, MFR, 0x25, 0x55, 0x01, 0x23, 0x02, 'X', 'Y', 0xF7}, "abcdefgh", true, "abcXY"},
        {2, {0xF0, MFR, 0x25, 0x55, 0x01, 0x23, 0x02, 'X', 'Y', 0xF7}, "abc", false, "abc"},
        {2, {0xF0, MFR, 0x25, 0x55, 0x01, 0x1A, 0x02, 'X', 'Y', 0xF7}, "", false, ""},
        {0, {0xF0, MFR, 0x25, 0x44, 0x00, 0x01, 'A', 0xF7}, "x", false, "x"},
        {0, {0xF0, MFR, 0x25, 0x43, 0x00, 0x01, 0xF7}, "x", false, "x"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.message));
        // Each case gets its own copy of the before-text, so no case sees another's result.
        std::string text = c.before;
        EXPECT_EQ(
            constants.GetTextForDisplayFromMIDIMessage(
                0, c.display, c.message.data(), static_cast<std::uint32_t>(c.message.size()), text),
            c.ok);
        EXPECT_EQ(text, c.after);
    }
}

TEST_F(DisplayMessagesTest, ScreenDefinitionsAndIcons) {
    // Each helper runs one screen-definition or icon encoder in a 64-byte buffer.
    const auto textDef = [this](std::uint32_t group, std::uint32_t button, std::uint32_t lines) {
        return Build(64, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.GetOutgoingHiResLCDButtonTextScreenDefMessage(group, button, lines,
                                                                           buffer, length);
        });
    };
    const auto ramDef = [this](std::uint32_t group, std::uint32_t button) {
        return Build(64, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.GetOutgoingHiResLCDButtonRamIconScreenDefMessage(group, button, buffer,
                                                                              length);
        });
    };
    const auto romDef = [this](std::uint32_t group, std::uint32_t button) {
        return Build(64, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.GetOutgoingHiResLCDButtonRomIconScreenDefMessage(group, button, buffer,
                                                                              length);
        });
    };
    // romData always passes 7 as its third argument, and 7 appears as the last byte before 0xF7.
    const auto romData = [this](std::uint32_t group, std::uint32_t button,
                                std::uint32_t capacity = 64) {
        return Build(capacity, [&](std::uint8_t* buffer, std::uint32_t& length) {
            return constants.GetOutgoingHiResLCDButtonRomIconScreenDataMessage(group, button, 7,
                                                                               buffer, length);
        });
    };

    // In mode None both the text definition and the ROM icon data are refused.
    EXPECT_FALSE(textDef(2, 3, 1).result);
    EXPECT_FALSE(romData(2, 1).result);
    mode = StandaloneMode::KDW2;
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> codes{
        {0, 0x00}, {1, 0x41}, {2, 0x02}, {3, 0x01}, {4, 0x00}};
    // Line counts 0 to 4 map to the listed codes, with 0 and 4 both giving 0x00. Line count 5 is
    // refused.
    for (const auto& [lines, code] : codes) {
        EXPECT_EQ(textDef(2, 3, lines).bytes,
                  (Bytes{0xF0, MFR, 0x26, 0x04, 0x03, 0x01, code, 0xF7}));
    }
    EXPECT_FALSE(textDef(2, 3, 5).result);
    // In KDW2, RAM icon definitions are refused while ROM ones go through.
    EXPECT_FALSE(ramDef(2, 1).result);
    EXPECT_EQ(romDef(2, 1).bytes, (Bytes{0xF0, MFR, 0x26, 0x04, 0x01, 0x01, 0x40, 0xF7}));
    EXPECT_EQ(romData(2, 1).bytes, (Bytes{0xF0, MFR, 0x26, 0x04, 0x01, 0x03, 0x00, 0x07, 0xF7}));
    EXPECT_FALSE(romData(2, 8).result);
    // The data message is 9 bytes, so capacity 8 fails.
    EXPECT_FALSE(romData(2, 1, 8).result);
    EXPECT_FALSE(textDef(4, 1, 1).result);

    mode = StandaloneMode::Ky;
    // In Ky mode button 25 is sent as 0x01 and 26 as 0x02 (29 gave 0x05 earlier), while button 4
    // stays 0x04. Group 2 is then refused.
    EXPECT_EQ(textDef(4, 25, 2).bytes, (Bytes{0xF0, MFR, 0x2D, 0x04, 0x01, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(ramDef(4, 4).bytes, (Bytes{0xF0, MFR, 0x2D, 0x04, 0x04, 0x01, 0x20, 0xF7}));
    EXPECT_EQ(romDef(4, 4).bytes, (Bytes{0xF0, MFR, 0x2D, 0x04, 0x04, 0x01, 0x40, 0xF7}));
    EXPECT_EQ(romData(4, 26).bytes, (Bytes{0xF0, MFR, 0x2D, 0x04, 0x02, 0x03, 0x00, 0x07, 0xF7}));
    EXPECT_FALSE(textDef(2, 3, 1).result);

    // For the arguments 2, 3 and 4 the lengths are 15, 16 and 18, and 0 gives 0.
    EXPECT_EQ(constants.GetOutgoingHiResLCDButtonTextMessageLength(2), 15u);
    EXPECT_EQ(constants.GetOutgoingHiResLCDButtonTextMessageLength(3), 16u);
    EXPECT_EQ(constants.GetOutgoingHiResLCDButtonTextMessageLength(4), 18u);
    EXPECT_EQ(constants.GetOutgoingHiResLCDButtonTextMessageLength(0), 0u);
}

}  // namespace
