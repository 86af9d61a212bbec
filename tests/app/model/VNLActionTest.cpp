// Every action kind: its archive dictionary (keys, value kinds, optional keys
// only when set), reading that dictionary back through the factory, its
// description and editor tab, and its copy.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayMIDIAction.h"
#include "app/model/VNLBuiltInAction.h"
#include "app/model/VNLBuiltInLCDDisplayAction.h"
#include "app/model/VNLBuiltInTimecodeDisplayAction.h"
#include "app/model/VNLButtonEmulationAction.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLEncoderEmulationAction.h"
#include "app/model/VNLEncoderMIDIAction.h"
#include "app/model/VNLJogEmulationAction.h"
#include "app/model/VNLLCDDisplayButtonNameAction.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"
#include "app/model/VNLLCDDisplayEncoderNameAction.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "app/model/VNLMouseAction.h"
#include "app/model/VNLMultipleKeySequenceAction.h"
#include "app/model/VNLNULLAction.h"
#include "app/model/VNLNULLDisplayAction.h"
#include "app/model/VNLSpecialAction.h"
#include "app/model/VNLStandardActionTypes.h"
#include "app/model/VNLTimecodeDisplayEmulationAction.h"
#include "platform/log/Log.h"
#include "tests/app/model/ModelTestSupport.h"

namespace vnl::app {
namespace {

using namespace test;

// Archives hold these flags as plain integers under "VNLMods": 0x100000 for kCommand and 0x20000
// for kShift.
constexpr std::uint64_t kCommand = 0x100000;
constexpr std::uint64_t kShift = 0x20000;
// Three bytes, the most a MIDI action keeps. Descriptors show its first two bytes in lower-case
// hex followed by the word "value".
const std::vector<std::uint8_t> kCustomMessage{0xB0, 0x10, 0xF1};

// Each test gets a fresh fixture and so a fresh model. User names, emulation modes and other
// changes made by one test do not reach the next.
class ActionTest : public ::testing::Test {
  protected:
    TesselModelData model;
    // Members initialise in declaration order: `model` is built before `layer` is taken from it,
    // and `layer` before `rightLine`. Reordering these lines would read an unbuilt object.
    VNLLayer* layer = model.keysetAtIndex(0)->layerAtIndex(0);
    // The right main LCD line: 40 characters, the five right encoders.
    VNLControl* rightLine = layer->displayAt(0, 0);
};

// One row of the round-trip table. `make` builds the action from the right main LCD line, which
// display actions need and the others ignore. `archive` is the exact dictionary that writeTo must
// produce and the factory must accept. `descriptor` and `tab` are the expected description and
// four-letter editor tab.
struct ActionCase {
    const char* name;
    std::function<std::unique_ptr<VNLAction>(VNLControl* display)> make;
    Dict archive;
    const char* descriptor;
    const char* tab;
};

// Group index 2, command index 5, names "Edit" and "Cut", mode 0, procedure 0, then key code 49
// with the command flag. builtInArchive shows that key code and flag written as a one-keystroke
// "VNLKeySeq" with no "VNLChar".
VNLBuiltInCommand cutCommand() {
    return {2, 5, "Edit", "Cut", 0, 0, 49, kCommand};
}

// Keystroke "a" with key code 0 and no flags, then "b" with key code 11 and shift. It is described
// as "A Shift+B ".
VNLKeystrokeList twoKeys() {
    VNLKeystrokeList keys;
    VNLKeySequenceAction::addKeystroke("a", 0, 0, keys);
    VNLKeySequenceAction::addKeystroke("b", 11, kShift, keys);
    return keys;
}

// The archive form of twoKeys: each keystroke keeps its character, key code and flags.
Array twoKeysArchive() {
    return {D({{"VNLChar", "a"}, {"VNLKCode", 0}, {"VNLMods", 0}}),
            D({{"VNLChar", "b"}, {"VNLKCode", 11}, {"VNLMods", 0x20000}})};
}

// Only "VNLActnType" differs among the five built-in kinds, so one builder serves all of them. The
// delay is written as a real number, 0.0, and the repeat flag as an integer.
Dict builtInArchive(std::int64_t type) {
    return D({{"VNLActnType", type},
              {"VNLDelay", 0.0},
              {"VNLRpt", 0},
              {"VNLKeySeq", Array{D({{"VNLKCode", 49}, {"VNLMods", 0x100000}})}},
              {"VNLCmdGrpIdx", 2},
              {"VNLCmdIdx", 5},
              {"GroupName", "Edit"},
              {"CommandName", "Cut"},
              {"Mode", 0},
              {"Proc", 0}});
}

// The arguments are owner, delay and repeat flag, then the command; in the key-sequence rows,
// delay 50 writes 50.0 and repeat true writes "VNLRpt" 1. No owner is given here, yet the reread
// action gets rightLine from the factory.
template <typename Action>
ActionCase builtInCase(const char* name, std::int64_t type) {
    return {name,
            [](VNLControl*) { return std::make_unique<Action>(nullptr, 0, false, cutCommand()); },
            builtInArchive(type), "Built In- Edit: Cut", "BILT"};
}

// Mode 5 is described as "Layer 2 Selector" for every control kind, and the mode is the only key
// besides the type.
template <typename Action>
ActionCase specialCase(const char* name, std::int64_t type) {
    return {name, [](VNLControl*) { return std::make_unique<Action>(nullptr, 5); },
            D({{"VNLActnType", type}, {"VNLSpMode", 5}}), "Layer 2 Selector", "SPEC"};
}

// Mode 2 is custom MIDI and writes its message as data. Mode 1, native, writes none (see the
// encoder row and the MIDI-length test).
template <typename Action>
ActionCase midiCase(const char* name, std::int64_t type) {
    return {name, [](VNLControl*) { return std::make_unique<Action>(2, kCustomMessage, nullptr); },
            D({{"VNLActnType", type}, {"VNLMMode", 2}, {"VNLMMsg", Data{kCustomMessage}}}),
            "Custom MIDI: b0 10  value", "MIDI"};
}

// The location {120, 40} is archived as the text "{120, 40}", while the description gives it as
// "40, 120". Partial window matching, true, is written as the integer 1.
template <typename Action>
ActionCase mouseCase(const char* name, std::int64_t type) {
    return {name,
            [](VNLControl*) {
                auto action = std::make_unique<Action>(1, nullptr);
                action->setLocationType(1);
                action->setLocation({120, 40});
                action->setModifierFlags(kCommand);
                action->setUsePartialWindowName(true);
                action->setWindowName("Timeline");
                return action;
            },
            D({{"VNLActnType", type},
               {"VNLMOp", 1},
               {"VNLLocType", 1},
               {"VNLLoc", "{120, 40}"},
               {"VNLMods", 0x100000},
               {"VNLPartial", 1},
               {"VNLWName", "Timeline"}}),
            "Click at 40, 120 from top left of \"Timeline\"", "MOUS"};
}

// In this table the low byte of a control action's type picks the action: 01 built-in, 02 key
// sequence, 03 mouse, 04 MIDI, 05 special, 06 emulation. The byte above it picks the control: 1
// button, 2 encoder, 3 four-way, 4 shuttle, 5 jog, 6 fader. Display actions use codes from
// 0x100001 up.
std::vector<ActionCase> allActionKinds() {
    return {
        builtInCase<VNLButtonBuiltInAction>("button built-in", 0x101),
        builtInCase<VNLEncoderBuiltInAction>("encoder built-in", 0x201),
        builtInCase<VNL4WayBuiltInAction>("four-way built-in", 0x301),
        builtInCase<VNLShuttleBuiltInAction>("shuttle built-in", 0x401),
        builtInCase<VNLJogBuiltInAction>("jog built-in", 0x501),
        {"button key sequence",
         [](VNLControl*) {
             // sequence() gives the action's own list, so assigning to it replaces its keystrokes.
             auto action = std::make_unique<VNLButtonKeySequenceAction>(nullptr, 50, false);
             action->sequence() = twoKeys();
             return action;
         },
         D({{"VNLActnType", 0x102},
            {"VNLDelay", 50.0},
            {"VNLRpt", 0},
            {"VNLKeySeq", twoKeysArchive()}}),
         "Key Sequence: A Shift+B ", "KEYS"},
        {"four-way key sequence",
         [](VNLControl*) {
             // A four-way action holds four lists, described in the order Left, Right, Up, Down,
             // so direction 0 is Left. The other three stay empty and are archived as empty
             // arrays.
             auto action = std::make_unique<VNL4WayKeySequenceAction>(nullptr, 50, true);
             VNLKeySequenceAction::addKeystroke("a", 0, 0, *action->sequenceForDirection(0));
             return action;
         },
         D({{"VNLActnType", 0x302},
            {"VNLDelay", 50.0},
            {"VNLRpt", 1},
            {"VNLSMultSeq", Array{Array{D({{"VNLChar", "a"}, {"VNLKCode", 0}, {"VNLMods", 0}})},
                                  Array{}, Array{}, Array{}}}}),
         "Key Sequence:  Left - A  Right -  Up -  Down - ", "KEYS"},
        {"encoder key sequence",
         [](VNLControl*) {
             // Encoder and jog actions hold two lists, Counter Clockwise and Clockwise. An empty
             // list prints nothing after its dash.
             return std::make_unique<VNLEncoderKeySequenceAction>(nullptr, 50, false);
         },
         D({{"VNLActnType", 0x202},
            {"VNLDelay", 50.0},
            {"VNLRpt", 0},
            {"VNLSMultSeq", Array{Array{}, Array{}}}}),
         "Key Sequence:  Counter Clockwise -  Clockwise - ", "KEYS"},
        {"jog key sequence",
         [](VNLControl*) { return std::make_unique<VNLJogKeySequenceAction>(nullptr, 50, false); },
         D({{"VNLActnType", 0x502},
            {"VNLDelay", 50.0},
            {"VNLRpt", 0},
            {"VNLSMultSeq", Array{Array{}, Array{}}}}),
         "Key Sequence:  Counter Clockwise -  Clockwise - ", "KEYS"},
        {"shuttle key sequence",
         [](VNLControl*) {
             // The shuttle adds a Stopped list between the two turns, and unlike encoder and jog
             // its empty lists print "none".
             return std::make_unique<VNLShuttleKeySequenceAction>(nullptr, 50, false);
         },
         D({{"VNLActnType", 0x402},
            {"VNLDelay", 50.0},
            {"VNLRpt", 0},
            {"VNLSMultSeq", Array{Array{}, Array{}, Array{}}}}),
         "Key Sequence:  Counter Clockwise - none  Stopped - none  Clockwise - none ", "KEYS"},
        mouseCase<VNLButtonMouseAction>("button mouse", 0x103),
        mouseCase<VNLEncoderMouseAction>("encoder mouse", 0x203),
        mouseCase<VNL4WayMouseAction>("four-way mouse", 0x303),
        mouseCase<VNLShuttleMouseAction>("shuttle mouse", 0x403),
        {"jog mouse without a window",
         [](VNLControl*) { return std::make_unique<VNLJogMouseAction>(7, nullptr); },
         D({{"VNLActnType", 0x503},
            {"VNLMOp", 7},
            {"VNLLocType", 0},
            {"VNLLoc", "{0, 0}"},
            {"VNLMods", 0},
            {"VNLPartial", 0}}),
         "Vertical Scroll Wheel", "MOUS"},
        midiCase<VNLButtonMIDIAction>("button MIDI", 0x104),
        midiCase<VNLShuttleMIDIAction>("shuttle MIDI", 0x404),
        midiCase<VNLJogMIDIAction>("jog MIDI", 0x504),
        {"encoder MIDI, native",
         [](VNLControl*) {
             // Native mode with an empty message writes no "VNLMMsg" at all, but it does write
             // "VNLFdrRes" 1.
             return std::make_unique<VNLEncoderMIDIAction>(1, std::span<const std::uint8_t>{},
                                                           nullptr);
         },
         D({{"VNLActnType", 0x204}, {"VNLMMode", 1}, {"VNLFdrRes", 1}}), "Native MIDI", "MIDI"},
        {"four-way MIDI, custom",
         [](VNLControl*) {
             const std::vector<std::uint8_t> horizontal{0x90, 0x3C};
             // Only the horizontal message is set. The empty vertical one is still written, as
             // empty "VNLMMsg2" data, and is described as "none".
             return std::make_unique<VNL4WayMIDIAction>(2, horizontal,
                                                        std::span<const std::uint8_t>{}, nullptr);
         },
         D({{"VNLActnType", 0x304},
            {"VNLMMode", 2},
            {"VNLMMsg", Data{{0x90, 0x3C}}},
            {"VNLMMsg2", Data{}}}),
         "Custom MIDI: Horizontal - 90 3c Vertical - none ", "MIDI"},
        specialCase<VNLButtonSpecialAction>("button special", 0x105),
        specialCase<VNLEncoderSpecialAction>("encoder special", 0x205),
        specialCase<VNLSpecial4WayAction>("four-way special", 0x305),
        specialCase<VNLShuttleSpecialAction>("shuttle special", 0x405),
        specialCase<VNLSpecialJogAction>("jog special", 0x505),
        {"button emulation",
         [](VNLControl*) {
             // Control index 2 is shown as "3", because descriptions count controls from one; the
             // number follows the group name when the control is neither named nor the only one.
             return std::make_unique<VNLButtonEmulationAction>(
                 nullptr, VNLEmulatedControl{0, 2, false, false});
         },
         D({{"VNLActnType", 0x106},
            {"VNLEmuGrpIdx", 0},
            {"VNLEmuCtlIdx", 2},
            {"VNLEmuNamedCtl", false},
            {"VNLEmuOnlyCtl", false}}),
         "Emulation- transport: 3", "EMUL"},
        {"encoder emulation, only control",
         [](VNLControl*) {
             // A named control that is also the only one is described by its group name alone,
             // with no number.
             return std::make_unique<VNLEncoderEmulationAction>(
                 nullptr, VNLEmulatedControl{2, 0, true, true});
         },
         D({{"VNLActnType", 0x206},
            {"VNLEmuGrpIdx", 2},
            {"VNLEmuCtlIdx", 0},
            {"VNLEmuNamedCtl", true},
            {"VNLEmuOnlyCtl", true}}),
         "Emulation- display scroll", "EMUL"},
        {"jog emulation",
         [](VNLControl*) { return std::make_unique<VNLJogEmulationAction>(nullptr, 3u); },
         D({{"VNLActnType", 0x506},
            {"VNLEmuGrpIdx", 0},
            {"VNLEmuCtlIdx", 0},
            {"VNLEmuNamedCtl", false},
            {"VNLEmuOnlyCtl", true},
            {"VNLJogSpd", 3}}),
         "Emulation- jog", "EMUL"},
        {"fader emulation",
         [](VNLControl*) {
             // Control 7 of group 1 appears as "fader: 8", again counted from one.
             return std::make_unique<VNLFaderEmulationAction>(
                 nullptr, VNLEmulatedControl{1, 7, false, false});
         },
         D({{"VNLActnType", 0x606},
            {"VNLEmuGrpIdx", 1},
            {"VNLEmuCtlIdx", 7},
            {"VNLEmuNamedCtl", false},
            {"VNLEmuOnlyCtl", false}}),
         "Emulation- fader: 8", "EMUL"},
        {"LCD text",
         [](VNLControl* display) {
             // The text is owned by rightLine here, so that display's width is in force when it is
             // written and read back.
             return std::make_unique<VNLLCDDisplayTextAction>(display, "Hello");
         },
         D({{"VNLActnType", 0x100001}, {"VNLDisplayTxt", "Hello"}}), "Custom Text \"Hello\"",
         "TEXT"},
        {"encoder names",
         [](VNLControl* display) {
             // The source fields come from the display: five encoders of group 4 starting at
             // control 0, forty characters wide.
             return std::make_unique<VNLLCDDisplayEncoderNameAction>(display);
         },
         D({{"VNLActnType", 0x100002},
            {"VNLLayerIndex", 0},
            {"VNLGroupID", 4},
            {"VNLControlIndex", 0},
            {"VNLCount", 5},
            {"Width", 40}}),
         "Encoder Names", "ENAM"},
        {"LCD emulation",
         [](VNLControl* display) {
             return std::make_unique<VNLLCDDisplayEmulationAction>(display, 1);
         },
         D({{"VNLActnType", 0x100003},
            {"VNLDisplaySrc", 1},
            {"VNLControlIndex", 0},
            {"VNLCount", 5},
            {"Width", 40}}),
         "Emulation- LCD Line 2", "EMUL"},
        {"button names",
         [](VNLControl* display) {
             // On this line the button-name source is written as group 0 with zero count and
             // width, unlike the encoder names on the same display.
             return std::make_unique<VNLLCDDisplayButtonNameAction>(display);
         },
         D({{"VNLActnType", 0x100006},
            {"VNLLayerIndex", 0},
            {"VNLGroupID", 0},
            {"VNLControlIndex", 0},
            {"VNLCount", 0},
            {"Width", 0}}),
         "Button Names", "BNAM"},
        {"built-in LCD display",
         [](VNLControl* display) { return std::make_unique<VNLBuiltInLCDDisplayAction>(display); },
         D({{"VNLActnType", 0x100008},
            {"VNLDelay", 0.0},
            {"VNLRpt", 0},
            {"VNLKeySeq", Array{}},
            {"VNLCmdGrpIdx", 0},
            {"VNLCmdIdx", 0},
            {"Mode", 0},
            {"Proc", 0}}),
         "Built In- : ", "BILT"},
        {"timecode emulation",
         [](VNLControl*) { return std::make_unique<VNLTimecodeDisplayEmulationAction>(); },
         D({{"VNLActnType", 0x100203}}), "Emulation Mode Not Active", "EMUL"},
        {"built-in timecode display",
         [](VNLControl* display) {
             // Without a command, the built-in displays write no "GroupName" or "CommandName" and
             // an empty "VNLKeySeq". The descriptor keeps its separators, "Built In- : ".
             return std::make_unique<VNLBuiltInTimecodeDisplayAction>(display);
         },
         D({{"VNLActnType", 0x100208},
            {"VNLDelay", 0.0},
            {"VNLRpt", 0},
            {"VNLKeySeq", Array{}},
            {"VNLCmdGrpIdx", 0},
            {"VNLCmdIdx", 0},
            {"Mode", 0},
            {"Proc", 0}}),
         "Built In- : ", "BILT"},
        {"high-resolution LCD-button text",
         [](VNLControl*) {
             // With three lines of eight characters, "Arm Track 12" is cut to "Arm Trac", the
             // absent fourth line is dropped, and the rest are joined by newlines into one
             // "VNLDisplayTxt".
             return std::make_unique<TesselHiResLCDButtonDisplayTextAction>(
                 nullptr, 3,
                 TesselHiResLCDButtonDisplayTextAction::Lines{"Record", "Arm Track 12", "On",
                                                              std::nullopt});
         },
         D({{"VNLActnType", 0x100701},
            {"VNLDisplayTxt", "Record\nArm Trac\nOn"},
            {"VNLDisplayLnCt", 3},
            {"VNLDisplayChPrLn", 8}}),
         "Custom Text \"Record\nArm Trac\nOn\"", "TEXT"},
        {"LCD-button icon",
         [](VNLControl*) {
             return std::make_unique<TesselLCDButtonDisplayIconAction>(nullptr, 12);
         },
         D({{"VNLActnType", 0x100707}, {"VNLIconIndex", 12}}), "ROM Icon #12", "ICON"},
        {"native-MIDI label",
         [](VNLControl*) {
             // Mode 1 gives the two-line text "Native\nMIDI", which also serves as the
             // description.
             return std::make_unique<TesselButtonDisplayMidiEmulationAction>(nullptr, 1u);
         },
         D({{"VNLActnType", 0x10070A}, {"VNLMode", 1}}), "Native\nMIDI", "MDEM"},
        {"24-channel name line",
         [](VNLControl* display) {
             // Mode 1 on rightLine archives group 27 with five sources and width 40. It is
             // described as "Button Names" yet opens the "ENAM" tab.
             return std::make_unique<VNLLanternTesselKyLCDDisplayButtonNameAction>(display, 1);
         },
         D({{"VNLActnType", 0x101100},
            {"VNLLayerIndex", 0},
            {"VNLGroupID", 27},
            {"VNLControlIndex", 0},
            {"VNLCount", 5},
            {"Width", 40},
            {"VNLMode", 1}}),
         "Button Names", "ENAM"},
    };
}

TEST_F(ActionTest, EveryKindArchivesReadsBackDescribesAndCopies) {
    for (const ActionCase& c : allActionKinds()) {
        SCOPED_TRACE(c.name);
        // Every case receives rightLine; actions that are not display actions ignore it.
        const std::unique_ptr<VNLAction> action = c.make(rightLine);
        // The written dictionary must equal the row's archive exactly, so an extra, missing or
        // retyped key fails here.
        EXPECT_EQ(written(*action), c.archive);
        EXPECT_EQ(action->actionDescriptor(), c.descriptor);
        EXPECT_EQ(action->editorTabID(), c.tab);

        // A fresh capture per case, covering only the read-back and the copy, so any complaint
        // points at one action kind.
        log::Capture capture;
        // The factory picks the class from "VNLActnType" and reads the other keys into it.
        // rightLine becomes the new action's owner.
        const auto reread = VNLStandardActionTypes::createActionFromArchive(c.archive, rightLine);
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(typeid(*reread), typeid(*action));
        // Writing the reread action must give the archive again, so reading and writing agree on
        // every key.
        EXPECT_EQ(written(*reread), c.archive);
        EXPECT_EQ(reread->owningControl(), rightLine);
        EXPECT_EQ(capture.all(), "") << "a complete archive reads without complaint";

        // clone() copies the settings but not the owner, so a copy can be placed on another
        // control.
        const auto copy = action->clone();
        EXPECT_EQ(typeid(*copy), typeid(*action));
        EXPECT_EQ(written(*copy), c.archive);
        EXPECT_EQ(copy->owningControl(), nullptr) << "a copy never points at its source's control";
    }
}

TEST_F(ActionTest, FactoryMakesNoActionForCodesWithoutAClass) {
    // None of these codes has a class. 7 and 9 are the codes the placeholders write, and 0x306 and
    // 0x406 are the emulation codes for the four-way and the shuttle.
    for (std::int64_t code : {0, 3, 4, 7, 9, 0x100401, 0x306, 0x406, 0x609, 0x999}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(
            VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", code}}), nullptr),
            nullptr);
    }
    // A missing type key, or a type given as text, also gives no action.
    EXPECT_EQ(VNLStandardActionTypes::createActionFromArchive(Dict{}, nullptr), nullptr);
    EXPECT_EQ(VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", "x"}}), nullptr),
              nullptr);
}

TEST_F(ActionTest, FactoryMakesDefaultActionsByTypeAndMode) {
    VNLControl* button = layer->controlAt(1, 0);  // Rewind: emulates transport control 0
    VNLControl* wheel = layer->controlAt(1, 6);   // Shuttle
    // Emulation actions for the four-way and shuttle codes cannot be made by type, and a button
    // built-in action cannot be made this way either.
    EXPECT_EQ(VNLStandardActionTypes::createActionWithType(0x306, 0, button), nullptr);
    EXPECT_EQ(VNLStandardActionTypes::createActionWithType(0x406, 0, wheel), nullptr);
    EXPECT_EQ(VNLStandardActionTypes::createActionWithType(0x101, 0, button), nullptr);

    // The result describes the button's own emulated control, "transport: rewind".
    const auto emulation = VNLStandardActionTypes::createActionWithType(0x106, 3, button);
    ASSERT_NE(emulation, nullptr);
    EXPECT_EQ(emulation->actionDescriptor(), "Emulation- transport: rewind");
    VNLControl* unemulated = layer->controlAt(6, 0);  // Left Page 1
    // A control that emulates nothing gets no emulation action.
    EXPECT_EQ(VNLStandardActionTypes::createActionWithType(0x106, 0, unemulated), nullptr);

    // Mode 1 with the four-way MIDI code gives a native action, whose archive holds only type and
    // mode.
    const auto midi = VNLStandardActionTypes::createActionWithType(0x304, 1, button);
    ASSERT_NE(dynamic_cast<VNL4WayMIDIAction*>(midi.get()), nullptr);
    EXPECT_EQ(written(*midi), D({{"VNLActnType", 0x304}, {"VNLMMode", 1}}));
    const auto special = VNLStandardActionTypes::createActionWithType(0x505, 8, wheel);
    EXPECT_EQ(written(*special), D({{"VNLActnType", 0x505}, {"VNLSpMode", 8}}));
    // The icon action is made even with mode 0, but custom LCD text (0x100001) is not made by
    // type.
    EXPECT_EQ(VNLStandardActionTypes::createActionWithType(0x100707, 0, rightLine)->actionType(),
              0x100707);
    EXPECT_EQ(VNLStandardActionTypes::createActionWithType(0x100001, 0, rightLine), nullptr);
}

TEST_F(ActionTest, PlaceholdersReadBackAsNoAction) {
    // Placeholders write only their type codes, 7 and 9, which the factory turns back into no
    // action.
    EXPECT_EQ(written(VNLNULLAction()), D({{"VNLActnType", 7}}));
    EXPECT_EQ(written(VNLNULLDisplayAction()), D({{"VNLActnType", 9}}));
    log::Capture capture;
    // The base editorTabID gives an empty result and logs that subclasses must override it.
    EXPECT_FALSE(VNLNULLAction().editorTabID());
    EXPECT_TRUE(capture.contains("VNLAction subclasses MUST override editorTabID"));
}

TEST_F(ActionTest, ReadingFillsDocumentedDefaultsAndLogsMissingKeys) {
    log::Capture capture;
    // With only a type key, each reader fills in defaults: jog speed 1, fader resolution 0, and a
    // special action without a mode described as "Undefined".
    const auto jog =
        VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", 0x506}}), nullptr);
    EXPECT_EQ(dynamic_cast<VNLJogEmulationAction&>(*jog).jogSpeed(), 1u);
    const auto encoder =
        VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", 0x204}}), nullptr);
    EXPECT_EQ(dynamic_cast<VNLEncoderMIDIAction&>(*encoder).faderResolution(), 0u);
    const auto special =
        VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", 0x105}}), nullptr);
    EXPECT_EQ(special->actionDescriptor(), "Undefined");
    // An unreadable location becomes {0, 0} and is logged, and a missing "VNLPartial" reads as
    // false. Flags 0x1'0000'0100 keep only their low 32 bits, 0x100.
    const auto mouse = VNLStandardActionTypes::createActionFromArchive(
        D({{"VNLActnType", 0x103}, {"VNLLoc", "garbage"}, {"VNLMods", 0x1'0000'0100}}), nullptr);
    const auto& m = dynamic_cast<VNLMouseAction&>(*mouse);
    EXPECT_EQ(m.location(), (VNLPoint{0, 0}));
    EXPECT_FALSE(m.usePartialWindowName());
    EXPECT_EQ(m.modifierFlags(), 0x100u) << "flags above 32 bits are not kept";
    // Missing keys are logged by name, as the special action's "VNLSpMode" shows.
    EXPECT_TRUE(capture.contains("\"VNLSpMode\" missing in"));
    EXPECT_TRUE(capture.contains("unreadable mouse location"));
}

TEST_F(ActionTest, MistypedAndExtraKeysAreLoggedAndDefaulted) {
    log::Capture capture;
    // A string where a whole number belongs is logged and replaced by 0. An unknown key is logged
    // but does not stop the action from being made.
    const auto special = VNLStandardActionTypes::createActionFromArchive(
        D({{"VNLActnType", 0x105}, {"VNLSpMode", "five"}, {"VNLExtra", 1}}), nullptr);
    EXPECT_EQ(dynamic_cast<VNLSpecialAction&>(*special).mode(), 0);
    EXPECT_TRUE(capture.contains("\"VNLSpMode\" in archive dictionary is not a whole number"));
    EXPECT_TRUE(capture.contains("unknown key \"VNLExtra\""));
}

TEST_F(ActionTest, MIDIMessagesKeepAtMostThreeBytesAndOnlyInCustomMode) {
    log::Capture capture;
    // A five-byte custom message is cut to its first three bytes while reading, with a log line.
    const auto longMessage = VNLStandardActionTypes::createActionFromArchive(
        D({{"VNLActnType", 0x104}, {"VNLMMode", 2}, {"VNLMMsg", Data{{1, 2, 3, 4, 5}}}}), nullptr);
    EXPECT_EQ(written(*longMessage).data("VNLMMsg")->bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(capture.contains("longer than 3 bytes"));

    // In native mode a stored message is dropped: the rewritten archive has only type and mode.
    const auto native = VNLStandardActionTypes::createActionFromArchive(
        D({{"VNLActnType", 0x104}, {"VNLMMode", 1}, {"VNLMMsg", Data{{1, 2}}}}), nullptr);
    EXPECT_EQ(written(*native), D({{"VNLActnType", 0x104}, {"VNLMMode", 1}}));

    VNLButtonMIDIAction button(2, kCustomMessage, nullptr);
    std::array<std::uint8_t, 2> small{};
    // getMidiMessage copies nothing and returns 0 when the buffer is shorter than the message,
    // here 2 bytes for 3. With room it returns the length, 3.
    EXPECT_EQ(button.getMidiMessage(small), 0u);
    std::array<std::uint8_t, 4> room{};
    EXPECT_EQ(button.getMidiMessage(room), 3u);

    // The four-way action takes an axis argument. Axis 1 reads the second message, "VNLMMsg2",
    // here two bytes ending in 0xF1.
    const auto fourWay =
        VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", 0x304},
                                                           {"VNLMMode", 2},
                                                           {"VNLMMsg", Data{{0x90}}},
                                                           {"VNLMMsg2", Data{{0xB0, 0xF1}}}}),
                                                        nullptr);
    std::array<std::uint8_t, 3> vertical{};
    EXPECT_EQ(dynamic_cast<VNL4WayMIDIAction&>(*fourWay).getMidiMessage(vertical, 1), 2u);
    EXPECT_EQ(vertical[1], 0xF1);
}

TEST_F(ActionTest, KeySequenceListHelpersClampToTheLastKeystroke) {
    VNLKeystrokeList keys = twoKeys();
    // Indexes past the end act on the last keystroke. The keystroke appended here without a
    // character is the one removed by index 7, which restores twoKeys. Reading at index 9 gives
    // "b", and setting at index 5 rewrites "b".
    VNLKeySequenceAction::addKeystroke(std::nullopt, 3, 0, keys);
    VNLKeySequenceAction::removeKeystrokeAtIndex(7, keys);
    EXPECT_EQ(keys, twoKeys());
    EXPECT_EQ(VNLKeySequenceAction::keystrokeAtIndex(9, keys)->character(), "b");
    VNLKeySequenceAction::setKeystroke("c", 8, 0, 5, keys);
    EXPECT_EQ(keys[1].character(), "c");

    // On an empty list each helper does nothing: removing and setting leave it empty, and reading
    // gives a null pointer.
    VNLKeystrokeList empty;
    VNLKeySequenceAction::removeKeystrokeAtIndex(0, empty);
    VNLKeySequenceAction::setKeystroke("c", 8, 0, 0, empty);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(VNLKeySequenceAction::keystrokeAtIndex(0, empty), nullptr);
}

TEST_F(ActionTest, MultipleSequencesFillMissingDirectionsAndIgnoreOthers) {
    log::Capture capture;
    const Array key{D({{"VNLKCode", 1}, {"VNLMods", 0}})};
    // Two stored lists for a four-way action are padded to four, both in memory and when written
    // again.
    const auto fourWay =
        VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", 0x302},
                                                           {"VNLDelay", 5.0},
                                                           {"VNLRpt", 0},
                                                           {"VNLSMultSeq", Array{key, key}}}),
                                                        nullptr);
    auto& action = dynamic_cast<VNL4WayKeySequenceAction&>(*fourWay);
    EXPECT_EQ(action.sequences().size(), 4u);
    EXPECT_EQ(written(action).array("VNLSMultSeq")->size(), 4u);
    // Direction 4 is out of range for four directions: setting it changes nothing, its list is
    // null and its description is "none".
    action.setSequence(twoKeys(), 4);
    EXPECT_EQ(action.sequenceForDirection(4), nullptr);
    EXPECT_EQ(action.descriptorForAxis(4), "none");

    // A jog action given three lists keeps two of them and logs the extra one.
    const auto jog =
        VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", 0x502},
                                                           {"VNLDelay", 5.0},
                                                           {"VNLRpt", 0},
                                                           {"VNLSMultSeq", Array{key, key, key}}}),
                                                        nullptr);
    EXPECT_EQ(dynamic_cast<VNLJogKeySequenceAction&>(*jog).sequences().size(), 2u);
    EXPECT_TRUE(capture.contains("beyond the control's directions"));
}

TEST_F(ActionTest, CopiesNeverShareKeystrokeLists) {
    // cutCommand gives the list one keystroke; clearing the copy's list must leave the original's
    // keystroke in place.
    VNLButtonBuiltInAction original(nullptr, 0, false, cutCommand());
    auto copy = original.clone();
    dynamic_cast<VNLButtonBuiltInAction&>(*copy).sequence().clear();
    EXPECT_EQ(original.sequence().size(), 1u);
}

TEST_F(ActionTest, DisplayTextsFollowTheirDisplay) {
    // Text longer than its display is kept whole while the action has no owner. Once rightLine
    // owns it, it reads back cut to that line's forty characters.
    VNLLCDDisplayTextAction text(nullptr, std::string(50, 'x'));
    text.setOwningControl(rightLine);
    EXPECT_EQ(text.text(), std::string(40, 'x'));
    VNLLCDDisplayTextAction loose(nullptr, std::string(50, 'x'));
    EXPECT_EQ(loose.text()->size(), 50u);

    // The built-in text is padded with spaces to its display's width. "Selected Clip: ----" has 19
    // characters, so 21 spaces make rightLine's 40, and 5 spaces make 24 on display (0, 2).
    EXPECT_EQ(VNLBuiltInLCDDisplayAction(rightLine).text(),
              "Selected Clip: ----" + std::string(21, ' '));
    EXPECT_EQ(VNLBuiltInLCDDisplayAction(layer->displayAt(0, 2)).text(),
              "Selected Clip: ----" + std::string(5, ' '));

    // A one-line high-resolution action built with no lines has no text and writes no
    // "VNLDisplayTxt".
    TesselHiResLCDButtonDisplayTextAction oneLine(nullptr, 1, {});
    EXPECT_FALSE(oneLine.text());
    EXPECT_FALSE(written(oneLine).contains("VNLDisplayTxt"));
}

TEST_F(ActionTest, ControlNameTextsColumnTheSourceNames) {
    layer->controlAt(4, 0)->setUserName("Gain");
    layer->controlAt(4, 1)->setUserName("Frequency");
    VNLLCDDisplayEncoderNameAction names(rightLine);
    // Each encoder gets an eight-character column holding its name cut to seven characters and a
    // space. "Gain" pads to "Gain    ", "Frequency" becomes "Frequen ", and the three unnamed
    // encoders add 24 spaces, 40 in all.
    EXPECT_EQ(names.text(), "Gain    Frequen " + std::string(24, ' '));
    // A control of group 4, the source group, marks the line for an update; a control of group 3
    // does not.
    EXPECT_TRUE(names.needsUpdateForThisControl(*layer->controlAt(4, 4)));
    EXPECT_FALSE(names.needsUpdateForThisControl(*layer->controlAt(3, 0)));

    // Stored source fields hold until the text is computed again.
    const auto stored =
        VNLStandardActionTypes::createActionFromArchive(D({{"VNLActnType", 0x100002},
                                                           {"VNLLayerIndex", 2},
                                                           {"VNLGroupID", 3},
                                                           {"VNLControlIndex", 1},
                                                           {"VNLCount", 2},
                                                           {"Width", 10}}),
                                                        rightLine);
    // The archived source fields are kept as they were read until the text is computed.
    EXPECT_EQ(written(*stored).int64("VNLGroupID"), 3);
    stored->text();
    // Computing the text takes the source again from the display, so group 3 becomes 4.
    EXPECT_EQ(written(*stored).int64("VNLGroupID"), 4);
}

TEST_F(ActionTest, TesselKyNameLineNamesFunctionAndParameter) {
    VNLControl* line = layer->displayAt(3, 0);
    // The bank source is static and shared by every instance. Banks 2 and 3 are shown counted from
    // one, as "F3" and "P4".
    VNLLanternTesselKyLCDDisplayButtonNameAction::setBankSource([] {
        return VNLLanternTesselKyLCDDisplayButtonNameAction::Banks{2, 3};
    });
    VNLLanternTesselKyLCDDisplayButtonNameAction functionLine(line, 1);
    EXPECT_EQ(functionLine.text(), "(F3: P4)" + std::string(32, ' '));
    // Naming control 2 of group 26 replaces "F3" with "EQ", so that control stands for function
    // bank 2.
    layer->controlAt(26, 2)->setUserName("EQ");
    EXPECT_EQ(functionLine.text(), "(EQ: P4)" + std::string(32, ' '));
    EXPECT_TRUE(functionLine.needsUpdateForThisControl(*layer->controlAt(26, 7)));
    EXPECT_EQ(functionLine.getFirstSourceControl(), 10);
    // Resetting to an empty source keeps this static state from reaching later tests.
    VNLLanternTesselKyLCDDisplayButtonNameAction::setBankSource({});

    VNLLanternTesselKyLCDDisplayButtonNameAction blank(line, 4);
    EXPECT_EQ(blank.text(), "");
    EXPECT_EQ(blank.actionDescriptor(), "??");
}

TEST_F(ActionTest, EmulatedDisplaysNameTheirSourceAndMode) {
    VNLLCDDisplayEmulationAction emulation(nullptr, 1);
    EXPECT_EQ(emulation.text(), "LCD Line 2");
    emulation.setDisplaySource(5);
    EXPECT_EQ(emulation.text(), "LCD Line 2");
    EXPECT_EQ(emulation.displaySource(), 5);

    // The timecode description follows the keyset's emulation mode, and mode 3 gives "Mode B".
    model.keysetAtIndex(0)->setEmulationMode(3);
    VNLTimecodeDisplayEmulationAction timecode(layer->displayAt(1, 0));
    EXPECT_EQ(timecode.actionDescriptor(), "Emulation: Mode B Timecode Display");
    model.keysetAtIndex(0)->setEmulationMode(1);
    TesselButtonDisplayMidiEmulationAction label(layer->displayAt(2, 0), 2u);
    EXPECT_EQ(label.text(), "Emulate\nMode A");
    EXPECT_EQ(label.actionDescriptor(), "Emulate Mode A Display");
    EXPECT_EQ(TesselButtonDisplayMidiEmulationAction(nullptr, 7u).text(), "????");
}

TEST_F(ActionTest, DescriptionsOfUnusualFields) {
    VNLButtonMouseAction percent(1, nullptr);
    // Location type 3 treats x as a fraction of the window's width, so 0.5 becomes "50% of width",
    // and y as a distance from the top. An unrecognised type, 9, describes just "Click".
    percent.setLocationType(3);
    percent.setLocation({0.5, 20});
    percent.setWindowName("Viewer");
    EXPECT_EQ(percent.actionDescriptor(), "Click at 20 from top, 50% of width of \"Viewer\"");
    percent.setLocationType(9);
    EXPECT_EQ(percent.actionDescriptor(), "Click");

    // A named control shows only its group name, "fkey", with no number.
    VNLButtonEmulationAction unnamed(nullptr, VNLEmulatedControl{1, 4, true, false});
    EXPECT_EQ(unnamed.actionDescriptor(), "Emulation- fkey");

    // Points parse from and print to "{x, y}" text, and fractions and signs survive both ways.
    EXPECT_EQ(VNLMouseAction::pointFromText("{0.25, -3}"), (VNLPoint{0.25, -3}));
    EXPECT_EQ(VNLMouseAction::pointText({0.1, 2}), "{0.1, 2}");
}

}  // namespace
}  // namespace vnl::app
