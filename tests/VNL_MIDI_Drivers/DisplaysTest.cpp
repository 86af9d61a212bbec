// The display controls of the product model and the actions that give them
// fixed text or icons: exact bytes for each display kind and unit, and what a
// display of a layer or bank not on the unit keeps to itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayRomIconAction.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayTextAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDTextDisplayAction.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/displays/Tessel_Driver_LCDButtonDisplayControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"
#include "platform/plist/Value.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"

namespace displays_test {

namespace keys = vnl::common;
using Bytes = std::vector<std::uint8_t>;
using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;
using vnl::common::Index;
using vnl::plist::Dict;
// Manufacturer ID from the driver constants; every expected message built below puts it right
// after the 0xF0 start byte.
constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
// Display group indexes in the form DisplayAt takes them; kMainLCD is also passed to the
// constants' message builder in mainLine.
constexpr std::uint32_t kMainLCD = Index(DisplayGroup::MainLCD);
constexpr std::uint32_t kKDWButtons = Index(DisplayGroup::KDWLCDButtons);
constexpr std::uint32_t kKyButtons = Index(DisplayGroup::KyLCDButtons);

// The product's connected unit, with the KDW's firmware answer as the test
// sets it.
struct KDWFirmware : ConnectedUnit {
    // Keeps a reference to the unit it was built from, so that unit must outlive this object;
    // every answer except the firmware check is passed through to it.
    explicit KDWFirmware(const ConnectedUnit& unit) : unit(unit) {}
    StandaloneMode Mode() const override { return unit.Mode(); }
    bool StandaloneKD() const override { return unit.StandaloneKD(); }
    bool StandaloneKDW() const override { return unit.StandaloneKDW(); }
    bool StandaloneKDW2() const override { return unit.StandaloneKDW2(); }
    bool StandaloneKy() const override { return unit.StandaloneKy(); }
    // The only answer not forwarded: the test's own flag, set through RecordingProcessor::kdw122,
    // usually by standalone().
    bool KDWVersionAtLeast122() const override { return kdw122; }

    const ConnectedUnit& unit;
    bool kdw122 = false;
};

// What the product I/O processor would queue for the unit; the KDW's
// firmware answer is set by the test.
class RecordingProcessor : public TesselIOProcessor {
  public:
    // The context is pointed at firmware only in the body, after every member is built, so the
    // context never holds the address of an unbuilt object.
    explicit RecordingProcessor(DriverContext& context)
        : TesselIOProcessor(context, vnl::plist::Dict{}) {
        context.SetUnit(&firmware);
    }
    // Puts null back so the context keeps no pointer to this object's firmware once it goes; the
    // context then hands out its own null unit again.
    ~RecordingProcessor() override { Context().SetUnit(nullptr); }
    // Not copyable because the context holds the address of this object's firmware member.
    RecordingProcessor(const RecordingProcessor&) = delete;
    RecordingProcessor& operator=(const RecordingProcessor&) = delete;
    // Each queued message is copied as one entry, so tests compare whole messages in the order
    // they were sent.
    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override {
        toUnit.emplace_back(bytes, bytes + length);
    }

    std::vector<Bytes> toUnit;
    // Built from Unit() during member initialisation, which is after the base processor exists and
    // before the constructor body makes this the context's unit.
    KDWFirmware firmware{Unit()};
    // Alias to firmware's flag, so the KDW 1.22 answer can be set through the processor.
    bool& kdw122 = firmware.kdw122;
};

// An LCD text action archive holding only the action type and the text.
Dict TextAction(const std::string& text) {
    Dict d;
    d.set(keys::VNL_Key_ActionType, std::int64_t{0x100001});
    d.set(keys::VNL_Key_Display_Text, text);
    return d;
}

// A high-resolution button text action; line count and width are stored only when given, so tests
// can see what the button does when either is missing.
Dict HiResText(const std::string& text, std::optional<std::int64_t> lines,
               std::optional<std::int64_t> width) {
    Dict d;
    d.set(keys::VNL_Key_ActionType, std::int64_t{0x100701});
    d.set(keys::VNL_Key_Display_Text, text);
    if (lines) {
        d.set(keys::VNL_Key_Display_Line_Count, *lines);
    }
    if (width) {
        d.set(keys::VNL_Key_Display_Chars_Per_Line, *width);
    }
    return d;
}

// A ROM icon action; the index may be any plist value or be absent, so non-integer and missing
// indexes can be tested.
Dict RomIcon(std::optional<vnl::plist::Value> icon) {
    Dict d;
    d.set(keys::VNL_Key_ActionType, std::int64_t{0x100707});
    if (icon) {
        d.set(keys::VNL_Key_IconIndex, *icon);
    }
    return d;
}

// The KDW's (0x26) or the 24-channel unit's (0x2D) LCD-button messages.
Bytes ButtonLine(std::uint8_t unit, std::uint8_t button, std::uint8_t line,
                 const std::string& text) {
    // Header bytes, then the button and the line number; the text goes in unpadded, so callers
    // pass strings already padded to the width they expect.
    Bytes bytes{0xF0, MFR, unit, 0x04, button, 0x03, line};
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0xF7);
    return bytes;
}
// A screen definition message whose last payload byte is the layout code.
Bytes ScreenDefinition(std::uint8_t unit, std::uint8_t button, std::uint8_t code) {
    return {0xF0, MFR, unit, 0x04, button, 0x01, code, 0xF7};
}
// Icon data is a line-0 message whose only payload byte is the icon index.
Bytes IconData(std::uint8_t unit, std::uint8_t button, std::uint8_t icon) {
    return {0xF0, MFR, unit, 0x04, button, 0x03, 0x00, icon, 0xF7};
}
constexpr std::uint8_t KDW = 0x26;
constexpr std::uint8_t Ky = 0x2D;
// Layout codes expected in screen definitions; cases whose sizes match neither layout expect 0x00
// instead.
constexpr std::uint8_t kTwoLineLayout = 0x02;
constexpr std::uint8_t kThreeLineLayout = 0x01;
constexpr std::uint8_t kRomIconLayout = 0x40;

class DisplaysTest : public ::testing::Test {
  protected:
    // Both casts are dereferenced as they are: the fixture relies on the product processor's model
    // and selected keyset having these types.
    Tessel_DriverModelData& model() { return *dynamic_cast<Tessel_DriverModelData*>(io.Model()); }
    Tessel_DriverKeyset& keyset() {
        return *dynamic_cast<Tessel_DriverKeyset*>(model().SelectedKeyset());
    }
    // Looks a display up on any layer; EXPECT_NE records a failure when the layer, group and index
    // name no display.
    VNL_DriverDisplayControl& display(std::uint32_t layer, std::uint32_t group,
                                      std::uint32_t index) {
        VNL_DriverDisplayControl* found = keyset().DisplayAt(layer, group, index);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Always on the selected layer; the cast gives null for a display that is not a
    // high-resolution LCD button.
    Tessel_Driver_LCDButtonDisplayControl& button(std::uint32_t group, std::uint32_t index) {
        auto* found = dynamic_cast<Tessel_Driver_LCDButtonDisplayControl*>(
            &display(keyset().SelectedLayerIndex(), group, index));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Sets the action the application sent, on the selected layer unless
    // told otherwise, and returns what reached the unit.
    std::vector<Bytes> setAction(VNL_DriverDisplayControl& target, const Dict& action) {
        // Clearing first makes the returned list hold only what the new action caused; target is
        // passed as the action's control.
        io.toUnit.clear();
        target.SetAction(context.ActionCreator()->CreateActionFromArchive(action, &target));
        return io.toUnit;
    }
    // The expected main-LCD bytes come from the product's own encoder, not hand-written bytes;
    // length goes in as the buffer size and is read back as the message size.
    Bytes mainLine(std::uint32_t display, const std::string& text) {
        std::uint8_t buffer[128];
        std::uint32_t length = sizeof buffer;
        context.DriverConstants()->DisplayGroupAndTextToOutgoingMIDIMessage(
            kMainLCD, display, text, buffer, length, 0, true);
        return Bytes(buffer, buffer + length);
    }
    // All three flags are set so that at most one standalone mode is on (none for other modes);
    // what the change sent is dropped, so each case starts with an empty record.
    void standalone(StandaloneMode mode, bool kdw122 = false) {
        io.HandleChangeStandaloneKDWState(mode == StandaloneMode::KDW);
        io.HandleChangeStandaloneKDW2State(mode == StandaloneMode::KDW2);
        io.HandleChangeStandaloneKyState(mode == StandaloneMode::Ky);
        io.kdw122 = kdw122;
        io.toUnit.clear();
    }

    // Declared before io so it is built first and destroyed last, since io's constructor and
    // destructor both use the context.
    DriverContext context;
    RecordingProcessor io{context};
    // What the configuration application's messages change.
    ExternalUpdates updates{context};
};

// --- Main LCD lines and the timecode display ---------------------------------

TEST_F(DisplaysTest, MainLinesShowTheirTextActionOrBlanks) {
    struct Case {
        const char* what;
        std::uint32_t line;
        std::string text;
        std::string shown;
    } cases[] = {
        {"40-character line", 1, "Hello", "Hello"},
        {"24-character line", 4, "Hello", "Hello"},
        {"empty text: blanks of the width", 0, "", std::string(40, ' ')},
        {"empty text on a short line", 5, "", std::string(24, ' ')},
        {"longer than the line: the builder cuts", 2, std::string(30, 'x'), std::string(30, 'x')},
        {"too long for the action: dropped", 3, std::string(128, 'x'), std::string(24, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(setAction(display(0, kMainLCD, c.line), TextAction(c.text)),
                  std::vector<Bytes>{mainLine(c.line, c.shown)});
    }
}

TEST_F(DisplaysTest, AnOverriddenLineHoldsUntilReleased) {
    auto& line = dynamic_cast<VNL_DriverLCDDisplayControl&>(display(0, kMainLCD, 2));
    setAction(line, TextAction("Track 1"));
    io.toUnit.clear();
    // The override sends nothing by itself; the next Display sends it, padded to the 24-character
    // line: 13 characters plus 11 spaces.
    keyset().OverrideDisplayWithText(2, "Sensitivity 8");
    line.Display();
    ASSERT_EQ(io.toUnit.size(), 1u);
    EXPECT_EQ(io.toUnit[0], mainLine(2, "Sensitivity 8" + std::string(11, ' ')));
    // After ClearOverride the next Display shows the action's own text again.
    line.ClearOverride();
    line.Display();
    EXPECT_EQ(io.toUnit.back(), mainLine(2, "Track 1"));
}

// --- Displays out of view ----------------------------------------------------

TEST_F(DisplaysTest, AnActionOnAHiddenLayerOrBankWaitsForItsActivation) {
    // Layer 1 is not selected, so its action sends nothing; selecting the layer sends the stored
    // text, checked to appear exactly once among whatever else the switch redraws.
    EXPECT_TRUE(setAction(display(1, kMainLCD, 0), TextAction("Layer two")).empty());
    keyset().SetSelectedLayerIndex(1);
    EXPECT_EQ(std::count(io.toUnit.begin(), io.toUnit.end(), mainLine(0, "Layer two")), 1);

    // The 24-channel unit's buttons are used from here, so its standalone mode is turned on first.
    standalone(StandaloneMode::Ky);
    // Button 29 is button 5 of bank 1; bank 0 is on the unit.
    EXPECT_TRUE(setAction(button(kKyButtons, 29), HiResText("Bank1", 2, 7)).empty());
    // Bank 0 is on the unit, so its button 5 sends at once: a two-line layout with each line
    // padded to 7.
    EXPECT_EQ(
        setAction(button(kKyButtons, 5), HiResText("Bank0", 2, 7)),
        (std::vector<Bytes>{ScreenDefinition(Ky, 5, kTwoLineLayout),
                            ButtonLine(Ky, 5, 0, "Bank0  "), ButtonLine(Ky, 5, 1, "       ")}));
    io.toUnit.clear();
    // Switching to bank 1 sends button 29's stored text to physical button 5.
    keyset().SetTesselKyBank(1);
    EXPECT_EQ(std::count(io.toUnit.begin(), io.toUnit.end(), ButtonLine(Ky, 5, 0, "Bank1  ")), 1);
}

// --- High-resolution LCD buttons ---------------------------------------------

TEST_F(DisplaysTest, HiResTextIsCutPerLineOrRunsOnInOneMessage) {
    struct Case {
        const char* what;
        StandaloneMode mode;
        bool kdw122;
        // Any archive can be the action: a plain LCD text action on a high-resolution button sends
        // no screen definition and lays its text out as two lines of seven.
        Dict action;
        std::vector<Bytes> sent;
    } cases[] = {
        {"KDW before 1.22: one message per line",
         StandaloneMode::KDW,
         false,
         HiResText("abc\ndef", 3, 7),
         {ScreenDefinition(KDW, 3, kThreeLineLayout), ButtonLine(KDW, 3, 0, "abc    "),
          ButtonLine(KDW, 3, 1, "def    "), ButtonLine(KDW, 3, 2, "       ")}},
        {"per line: an over-long line is cut",
         StandaloneMode::KDW,
         false,
         HiResText("abcdefghij", 2, 7),
         {ScreenDefinition(KDW, 3, kTwoLineLayout), ButtonLine(KDW, 3, 0, "abcdefg"),
          ButtonLine(KDW, 3, 1, "       ")}},
        {"KDW 1.22: all lines in one message, running on",
         StandaloneMode::KDW,
         true,
         HiResText("abcdefghij", 2, 7),
         {ScreenDefinition(KDW, 3, kTwoLineLayout), ButtonLine(KDW, 3, 0, "abcdefghij    ")}},
        {"KDW2: one message",
         StandaloneMode::KDW2,
         false,
         HiResText("abc\ndef", 3, 7),
         {ScreenDefinition(KDW, 3, kThreeLineLayout),
          ButtonLine(KDW, 3, 0, "abc    def           ")}},
        {"an LCD text action: two lines of seven",
         StandaloneMode::KDW2,
         false,
         TextAction("Go\nStop"),
         {ButtonLine(KDW, 3, 0, "Go     Stop   ")}},
        {"empty text: two blank lines",
         StandaloneMode::KDW,
         false,
         HiResText("", 2, 7),
         {ScreenDefinition(KDW, 3, kTwoLineLayout), ButtonLine(KDW, 3, 0, "       "),
          ButtonLine(KDW, 3, 1, "       ")}},
        {"stored sizes beyond the screen are bounded",
         StandaloneMode::KDW2,
         false,
         HiResText("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGH", 9, 500),
         {ScreenDefinition(KDW, 3, 0x00),
          ButtonLine(KDW, 3, 0, "0123456789abcdefghijklmnopqrstuvwxyzABCD")}},
        {"no line count or width: nothing to lay out",
         StandaloneMode::KDW2,
         false,
         HiResText("abc", std::nullopt, std::nullopt),
         {ScreenDefinition(KDW, 3, 0x00), ButtonLine(KDW, 3, 0, "")}},
        {"negative sizes: no lines",
         StandaloneMode::KDW,
         false,
         HiResText("abc", -1, -7),
         {ScreenDefinition(KDW, 3, 0x00)}},
    };
    // Each case uses KDW button 3 after setting the mode and firmware answer. Units that take one
    // message per line pad or cut each line to the width. KDW 1.22 and KDW2 send everything in one
    // message: "abc\ndef" at 3 x 7 gives 7 + 7 + 7 = 21 characters. In that single message
    // "abcdefghij" runs on into the second line uncut, 10 + 4 spaces = 2 x 7. Oversize sizes bound
    // the text to 40 characters and send layout 0x00.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standalone(c.mode, c.kdw122);
        EXPECT_EQ(setAction(button(kKDWButtons, 3), c.action), c.sent);
    }
}

TEST_F(DisplaysTest, RomIconsShowOnlyTheIcon) {
    standalone(StandaloneMode::KDW);
    auto& target = button(kKDWButtons, 1);
    // Icon 7 sends the icon layout and then the icon message; afterwards the button reports width
    // 0, since an icon carries no text.
    EXPECT_EQ(setAction(target, RomIcon(vnl::plist::Value(std::int64_t{7}))),
              (std::vector<Bytes>{ScreenDefinition(KDW, 1, kRomIconLayout), IconData(KDW, 1, 7)}));
    EXPECT_EQ(target.DisplayWidth(), 0u);
    // A string is not read as a number: "7" sends icon 0.
    EXPECT_EQ(setAction(target, RomIcon(vnl::plist::Value("7"))),
              (std::vector<Bytes>{ScreenDefinition(KDW, 1, kRomIconLayout), IconData(KDW, 1, 0)}));
    standalone(StandaloneMode::Ky);
    // A missing index also sends icon 0, here on the 24-channel unit.
    EXPECT_EQ(setAction(button(kKyButtons, 2), RomIcon(std::nullopt)),
              (std::vector<Bytes>{ScreenDefinition(Ky, 2, kRomIconLayout), IconData(Ky, 2, 0)}));
}

TEST_F(DisplaysTest, AButtonWithoutActionIsClearedAndTheKDWsNinthIgnoresActivation) {
    standalone(StandaloneMode::KDW);
    auto& target = button(kKDWButtons, 4);
    // Three lines of eight first, so the cleared state below must replace a different layout.
    setAction(target, HiResText("abc", 3, 8));
    // An empty archive takes the button back to the two-line layout with two blank lines of seven.
    EXPECT_EQ(
        setAction(target, Dict{}),
        (std::vector<Bytes>{ScreenDefinition(KDW, 4, kTwoLineLayout),
                            ButtonLine(KDW, 4, 0, "       "), ButtonLine(KDW, 4, 1, "       ")}));
    io.toUnit.clear();
    // Once cleared, a further Display sends nothing.
    target.Display();
    EXPECT_TRUE(io.toUnit.empty());
    // Beyond the unit's eight buttons (the layer has none there).
    Tessel_Driver_LCDButtonDisplayControl ninth(
        VNL_DriverControl::kLCDButtonDisplay, "b",
        {.model = &model(), .group = kKDWButtons, .index = 8});
    // Activating this control sends nothing, unlike the three-line button further down, whose
    // Activate sends its blank lines.
    ninth.Activate();
    EXPECT_TRUE(io.toUnit.empty());
}

TEST_F(DisplaysTest, TheTwentyFourChannelUnitTakesOneMessagePerLine) {
    standalone(StandaloneMode::Ky);
    // "Mute\nSolo" is split at the newline and each part padded to 7, one message per line after
    // the layout.
    EXPECT_EQ(
        setAction(button(kKyButtons, 0), HiResText("Mute\nSolo", 2, 7)),
        (std::vector<Bytes>{ScreenDefinition(Ky, 0, kTwoLineLayout),
                            ButtonLine(Ky, 0, 0, "Mute   "), ButtonLine(Ky, 0, 1, "Solo   ")}));
}

TEST_F(DisplaysTest, GetLineTextTakesALineAndItsNewline) {
    struct Case {
        std::string text;
        std::uint32_t width;
        std::string copied;
        std::size_t position;
        bool more;
    } cases[] = {
        {"abc\ndef", 7, "abc", 4, true},       {"abcdefg\nh", 7, "abcdefg", 8, true},
        {"abcdefghij", 7, "abcdefg", 7, true}, {"abc", 7, "abc", 3, false},
        {"abc\n", 7, "abc", 4, false},         {"abc", 0, "", 0, true},
    };
    // Copies at most width characters up to the next newline, writes no terminator and leaves the
    // rest of destination as it was. Position moves past a newline when there is one. The result
    // says whether more may follow: "abc\n" ends at 4 with false, while a cut line such as
    // "abcdefghij" at 7, or width 0, gives true.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string destination(10, '.');
        std::size_t position = 0;
        EXPECT_EQ(Tessel_Driver_LCDButtonDisplayControl::GetLineText(destination.data(), c.width,
                                                                     c.text, position),
                  c.more);
        EXPECT_EQ(destination, c.copied + std::string(10 - c.copied.size(), '.'));
        EXPECT_EQ(position, c.position);
    }
}

// --- The three-line LCD button -------------------------------------------------

TEST_F(DisplaysTest, ThreeLineButtonsSendSixCharactersPerLine) {
    standalone(StandaloneMode::KDW);
    VNL_Driver_LCDButtonDisplayControl three(VNL_DriverControl::kLCDButtonDisplay, "b",
                                             {.model = &model(), .group = kKDWButtons, .index = 2});
    // Six characters per line: "abcdefgh" runs on into the second line as "h", and text past the
    // third line is dropped, so "a\n\nc\nd" shows a, a blank line and c.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"ab", {"ab    ", "      ", "      "}},
        {"abcdefgh\nxy", {"abcdef", "h     ", "xy    "}},
        {"a\n\nc\nd", {"a     ", "      ", "c     "}},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(text);
        io.toUnit.clear();
        // DisplaySub sends only the three text lines, with no screen definition.
        three.DisplaySub(text);
        std::vector<Bytes> expected;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            expected.push_back(ButtonLine(KDW, 2, static_cast<std::uint8_t>(line), lines[line]));
        }
        EXPECT_EQ(io.toUnit, expected);
    }
    io.toUnit.clear();
    // Activate sends three messages, the first a blank line of six.
    three.Activate();
    EXPECT_EQ(io.toUnit.size(), 3u);
    EXPECT_EQ(io.toUnit[0], ButtonLine(KDW, 2, 0, "      "));
}

// --- Text and icon actions ---------------------------------------------------

TEST(DisplayActionsTest, TextsAreCopiedWithinTheCallersBuffer) {
    VNL_DriverLCDTextDisplayAction action(TextAction("Hello world"), nullptr);
    struct Case {
        std::uint32_t size;
        std::string written;
    } cases[] = {{5, "Hell"}, {256, "Hello world"}, {12, "Hello world"}, {1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<char> buffer(c.size + 1, '#');
        EXPECT_EQ(action.GetDisplayText(buffer.data(), c.size), c.written.size());
        EXPECT_EQ(std::string(buffer.data()), c.written);
        EXPECT_EQ(buffer[c.size], '#');
    }
    char untouched = '#';
    // Size 0 writes not even a terminator.
    EXPECT_EQ(action.GetDisplayText(&untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
}

// Each repetition appends one two-byte character, so count characters make 2 x count bytes.
std::string TwoByteCharacters(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += "\xC3\xA9";
    }
    return text;
}

TEST(DisplayActionsTest, ATextBeyond127BytesIsDroppedWhole) {
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string kept;
    } cases[] = {
        {"127 bytes", std::string(127, 'a'), std::string(127, 'a')},
        {"128 bytes", std::string(128, 'a'), ""},
        {"64 two-byte characters", TwoByteCharacters(64), ""},
        {"63 two-byte characters", TwoByteCharacters(63), TwoByteCharacters(63)},
        {"empty", std::string(), ""},
        {"missing", std::nullopt, ""},
    };
    // The limit counts bytes, not characters: 127 are kept and 128 drop the whole text. 64
    // two-byte characters (128 bytes) are dropped, while 63 (126 bytes) are kept. Empty and
    // missing text both keep an empty string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dict d;
        if (c.stored) {
            d.set(keys::VNL_Key_Display_Text, *c.stored);
        }
        Tessel_HiResButtonDisplayTextAction action(d, nullptr);
        EXPECT_EQ(action.Text(), c.kept);
        char buffer[256];
        // GetDisplayText returns the kept length in every case.
        EXPECT_EQ(action.GetDisplayText(buffer, sizeof buffer), c.kept.size());
    }
}

TEST(DisplayActionsTest, IconsHaveNoText) {
    Tessel_HiResButtonDisplayRomIconAction icon(RomIcon(vnl::plist::Value(std::int64_t{12})),
                                                nullptr);
    // Index 12 is read from the archive; GetDisplayText then returns 0 and leaves the buffer as it
    // was.
    EXPECT_EQ(icon.RomIcon(), 12u);
    char buffer[8] = "keep";
    EXPECT_EQ(icon.GetDisplayText(buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "keep");
    icon.SetRomIcon(3);
    EXPECT_EQ(icon.RomIcon(), 3u);
}

// --- Control-name lines --------------------------------------------------------

Dict NameAction(std::int64_t code, std::int64_t group, std::int64_t first, std::int64_t count,
                std::optional<std::int64_t> width, std::int64_t layer = 0) {
    // Layer, group, first control and count are always stored; width only when given, so its
    // absence can be tested.
    Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    d.set(keys::VNL_Key_LayerIndex, layer);
    d.set(keys::VNL_Key_GroupID, group);
    d.set(keys::VNL_Key_ControlIndex, first);
    d.set(keys::VNL_Key_Count, count);
    if (width) {
        d.set(keys::VNL_Key_Width, *width);
    }
    return d;
}
// Action type codes for encoder-name, button-name and 24-channel name lines.
constexpr std::int64_t kEncoderNames = 0x100002;
constexpr std::int64_t kButtonNames = 0x100006;
constexpr std::int64_t kKyNames = 0x101100;
constexpr auto kLeftEncoders = static_cast<std::int64_t>(Index(ControlGroup::LeftEncoders));

class NameLinesTest : public DisplaysTest {
  protected:
    NameLinesTest() {
        // Index 1 is longer than a cell, and index 3 is empty; what the renames sent is cleared.
        const char* names[] = {"abcd", "abcdefghi", "a", "", "Pan", "Send"};
        for (std::uint32_t i = 0; i < std::size(names); ++i) {
            model().ControlAt(Index(ControlGroup::LeftEncoders), i)->SetUserName(names[i]);
        }
        io.toUnit.clear();
    }
    std::string textOf(const Dict& action, std::uint32_t size = 256) {
        auto made =
            context.ActionCreator()->CreateActionFromArchive(action, &display(0, kMainLCD, 2));
        auto* names = dynamic_cast<VNL_DriverDisplayAction*>(made.get());
        EXPECT_NE(names, nullptr);
        std::vector<char> buffer(size + 1, '#');
        const std::uint32_t length = names ? names->GetDisplayText(buffer.data(), size) : 0;
        EXPECT_EQ(buffer[size], '#');
        return std::string(buffer.data(), length);
    }
};

TEST_F(NameLinesTest, NamesAreLaidOutInEqualCells) {
    struct Case {
        const char* what;
        Dict action;
        std::string line;
    } cases[] = {
        {"four cells of six", NameAction(kEncoderNames, kLeftEncoders, 0, 4, 24),
         "abcd  abcde a           "},
        {"a width not a multiple of the count", NameAction(kEncoderNames, kLeftEncoders, 3, 3, 20),
         "      Pan   Send  "},
        {"missing controls leave no cell", NameAction(kEncoderNames, kLeftEncoders, 4, 4, 24),
         "Pan   Send  "},
        {"no control at all: blanks", NameAction(kEncoderNames, kLeftEncoders, 40, 2, 24),
         std::string(24, ' ')},
        {"count 0: blanks", NameAction(kEncoderNames, kLeftEncoders, 0, 0, 24),
         std::string(24, ' ')},
        {"negative count: blanks", NameAction(kEncoderNames, kLeftEncoders, 0, -3, 24),
         std::string(24, ' ')},
        {"cells under one character: blanks",
         NameAction(kEncoderNames, kLeftEncoders, 0, 2147483647, 40), std::string(40, ' ')},
        {"no width: nothing", NameAction(kEncoderNames, kLeftEncoders, 0, 4, std::nullopt), ""},
        {"an outsize width: bounded blanks", NameAction(kEncoderNames, kLeftEncoders, 0, 0, 100000),
         std::string(64, ' ')},
        {"a first control near the top of the range",
         NameAction(kEncoderNames, kLeftEncoders, 2147483647, 2, 12), std::string(12, ' ')},
        {"button names stored by the application",
         NameAction(kButtonNames, kLeftEncoders, 4, 2, 10), "Pan  Send "},
    };
    // 24 / 4 gives cells of 6, and each name shows at most 5 characters plus padding, so
    // "abcdefghi" becomes "abcde ". 20 / 3 gives cells of 6, 18 characters in all. From control 4
    // only controls 4 and 5 exist, so two cells make 12. Button names in 10 / 2 give cells of 5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textOf(c.action), c.line);
    }
    // A 10-byte buffer holds 9 characters, the 24-character line cut after "abcd  abc".
    EXPECT_EQ(textOf(NameAction(kEncoderNames, kLeftEncoders, 0, 4, 24), 10), "abcd  abc");
    // Size 0 gives an empty string.
    EXPECT_EQ(textOf(NameAction(kEncoderNames, kLeftEncoders, 0, 4, 24), 0), "");
}

TEST_F(NameLinesTest, TheUnitShowsTheNamesAndFollowsARename) {
    // Two names in 24 characters give cells of 12.
    EXPECT_EQ(
        setAction(display(0, kMainLCD, 2), NameAction(kEncoderNames, kLeftEncoders, 4, 2, 24)),
        std::vector<Bytes>{mainLine(2, "Pan         Send        ")});
    io.toUnit.clear();
    model().ControlAt(Index(ControlGroup::LeftEncoders), 5)->SetUserName("Reverb");
    EXPECT_EQ(io.toUnit, std::vector<Bytes>{mainLine(2, "Pan         Reverb      ")});

    // The application's button-name line is drawn like the others.
    EXPECT_EQ(setAction(display(0, kMainLCD, 3), NameAction(kButtonNames, kLeftEncoders, 0, 2, 24)),
              std::vector<Bytes>{mainLine(3, "abcd        abcdefghi   ")});
}

// A keyset as the application sends it, whose first knob scrolls the emulated
// display and has no name of its own.
TEST_F(NameLinesTest, AKnobThatScrollsTheEmulatedDisplayIsNamedForIt) {
    // A full archived layer is changed so the first left encoder gets an action of type 0x206,
    // naming emulated group 2, control 0.
    Dict layer = vnl::driver_tests::archive::FullLayer();
    Dict scroll;
    scroll.set(keys::VNL_Key_ActionType, std::int32_t{0x206});
    scroll.set(keys::VNL_Key_EmulatedGroupIndex, std::int32_t{2});
    scroll.set(keys::VNL_Key_EmulatedControlIndex, std::int32_t{0});
    Dict& knob =
        *layer.find(keys::VNL_Key_Groups)->array()->at(kLeftEncoders).array()->at(0).dict();
    knob.set(keys::VNL_Key_Action, scroll);
    // Keyset 0 is replaced the way the application does it; in 16 / 2 = 8-character cells, control
    // 0's cell then shows "   <--> " and control 1's cell is blank.
    updates.UpdateKeyset(0, vnl::driver_tests::archive::FullKeyset("Default", "----", "", layer));

    EXPECT_EQ(
        setAction(display(0, kMainLCD, 2), NameAction(kEncoderNames, kLeftEncoders, 0, 2, 16)),
        std::vector<Bytes>{mainLine(2, "   <-->         ")});
}

TEST_F(NameLinesTest, TheTwentyFourChannelLineNamesBanksOrParameters) {
    const auto kF = Index(ControlGroup::KyFButtons);
    const auto kParameters = Index(ControlGroup::KyParameterButtons);
    const auto parameterGroup = static_cast<std::int64_t>(kParameters);
    // Parameters 15 to 19 and 10 and F button 1 get names; the other controls keep theirs.
    for (std::uint32_t i = 15; i < 20; ++i) {
        model().ControlAt(kParameters, i)->SetUserName("P" + std::to_string(i));
    }
    model().ControlAt(kParameters, 10)->SetUserName("Gain");
    model().ControlAt(kF, 1)->SetUserName("A very long function name");
    // Parameter bank 3 with five per line starts at parameter 15 (3 x 5), in cells of 8 (40 / 5).
    ASSERT_TRUE(keyset().SetTesselKyParamBank(3));
    Dict names = NameAction(kKyNames, parameterGroup, 0, 5, 40);
    EXPECT_EQ(textOf(names), "P15     P16     P17     P18     P19     ");

    Dict banks = names;
    // Mode 1 switches the line to the bank form; parameter bank 2 starts at parameter 10, whose
    // name is "Gain".
    banks.set(keys::VNL_Key_Mode, std::int64_t{1});
    ASSERT_TRUE(keyset().SetTesselKyParamBank(2));
    EXPECT_EQ(textOf(banks), "(F3: Gain)");
    ASSERT_TRUE(keyset().SetTesselKyParamBank(1));
    ASSERT_TRUE(keyset().SetTesselKyActionBank(2));
    // The F button's name is cut to its first 17 characters.
    EXPECT_EQ(textOf(banks), "(A very long funct: P3)");
    // A 5-byte buffer keeps 4 characters.
    EXPECT_EQ(textOf(banks, 5), "(A v");
    Dict elsewhere = NameAction(kKyNames, parameterGroup, 0, 5, 40, 9);
    elsewhere.set(keys::VNL_Key_Mode, std::int64_t{1});
    // The same bank line on layer 9 shows only "(".
    EXPECT_EQ(textOf(elsewhere), "(");
}

}  // namespace displays_test
