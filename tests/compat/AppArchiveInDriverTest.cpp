// What the configuration application stores, the driver reads: a model built in
// the application, written as the preference value "VNLModelData" (XML property
// list), is read back and turned into the driver's model. The keysets must keep
// their identity, every control and display must arrive with the action and
// the settings the user gave it, and a front application must get the keyset
// the application shows for it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverJogControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"
#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselKeyset.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/TesselLayer.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNL4WayMIDIAction.h"
#include "app/model/VNLBuiltInAction.h"
#include "app/model/VNLBuiltInLCDDisplayAction.h"
#include "app/model/VNLBuiltInTimecodeDisplayAction.h"
#include "app/model/VNLButtonEmulationAction.h"
#include "app/model/VNLButtonKeySequenceAction.h"
#include "app/model/VNLEncoderEmulationAction.h"
#include "app/model/VNLEncoderMIDIAction.h"
#include "app/model/VNLJogControl.h"
#include "app/model/VNLJogEmulationAction.h"
#include "app/model/VNLLCDDisplayButtonNameAction.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"
#include "app/model/VNLLCDDisplayEncoderNameAction.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "app/model/VNLMIDIAction.h"
#include "app/model/VNLMouseAction.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/model/VNLMultipleKeySequenceAction.h"
#include "app/model/VNLSpecialAction.h"
#include "app/model/VNLTimecodeDisplayEmulationAction.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/plist/Xml.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace {

using namespace vnl::app;
namespace keys = vnl::common;
using vnl::plist::Dict;
using vnl::plist::fourCCFromString;

// ---- What the driver reports for each stored code ---------------------------
//
// Written out here rather than taken from the driver's factory, so that a
// change on either side shows. Codes the driver has no class for give no action.

struct Reported {
    // The action type code the application stores for an action.
    std::int64_t code;
    std::optional<std::int64_t> builtInMode;  // only where the mode decides
    std::optional<std::uint32_t> type;        // none: the driver makes no action
};

// One row per stored code. A row with a mode applies only to built-in actions of that mode, so
// code 0x101 has three rows. ExpectationFor takes the first row that fits, so a row without a mode
// placed above mode rows of the same code would hide them.
const std::vector<Reported> kDriverReports = {
    {0x101, 0, 0x102},  // a plain keystroke command plays as a key sequence
    {0x101, 1, 0x108},  // the product's button procedure
    {0x101, 2, 0x102},
    {0x102, {}, 0x102},
    {0x103, {}, 0x103},
    {0x104, {}, 0x104},
    {0x105, {}, 0x105},
    {0x106, {}, 0x106},
    {0x201, {}, 0x208},
    {0x202, {}, 0x202},
    {0x203, {}, 0x203},
    {0x204, {}, 0x204},
    {0x205, {}, 0x205},
    {0x206, {}, 0x206},
    {0x301, {}, 0x208},
    {0x302, {}, 0x302},
    {0x303, {}, 0x303},
    {0x304, {}, 0x304},
    {0x305, {}, 0x305},
    {0x401, {}, 0x208},
    {0x402, {}, 0x402},
    {0x403, {}, 0x403},
    {0x404, {}, 0x404},
    {0x405, {}, 0x405},
    {0x501, {}, 0x208},  // the ring's built-in class serves the jog wheel
    {0x502, {}, 0x502},
    {0x503, {}, 0x503},
    {0x504, {}, 0x504},
    {0x505, {}, 0x505},
    {0x506, {}, 0x206},
    {0x606, {}, 0x606},
    {0x609, {}, 0x609},  // the driver's alone: the application stores no such action
    {0x100001, {}, 0x100001},
    {0x100002, {}, 0x100002},
    {0x100003, {}, 0x100003},
    {0x100006, {}, 0x100002},  // button names: the control-name line
    {0x100008, {}, 0x100008},
    {0x100203, {}, 0x100003},
    {0x100208, {}, 0x100208},
    {0x100701, {}, 0x100701},
    {0x100707, {}, 0x100707},
    {0x10070A, {}, 0x10070A},
    {0x101100, {}, 0x100006},
};

// Returns the first row whose code matches and whose mode is either unset or equal to the action's
// mode. For example, code 0x101 with mode 1 skips the mode-0 row and returns the row that reports
// 0x108. A code with no row gives null.
const Reported* ExpectationFor(std::int64_t code, std::int64_t builtInMode) {
    for (const Reported& row : kDriverReports) {
        if (row.code == code && (!row.builtInMode || *row.builtInMode == builtInMode)) {
            return &row;
        }
    }
    return nullptr;
}

// Actions that are not built-in count as mode 0. For them, only a row without a mode or a mode-0
// row can match.
std::int64_t BuiltInModeOf(const VNLAction& action) {
    const auto* builtIn = dynamic_cast<const VNLBuiltInAction*>(&action);
    return builtIn ? builtIn->mode() : 0;
}

// ---- Actions of every kind the application stores ---------------------------

using Make = std::function<std::unique_ptr<VNLAction>(VNLControl*)>;

constexpr std::uint64_t kCommand = 0x100000;
constexpr std::uint64_t kShift = 0x20000;

// Every built-in action in the model gets this same command identity, group, key and modifiers.
// Only the mode and the procedure vary.
VNLBuiltInCommand Command(std::int64_t mode, std::int64_t procedure) {
    VNLBuiltInCommand command;
    command.commandGroupIndex = 2;
    command.commandIndex = 7;
    command.commandGroupName = "Editing";
    command.commandName = "Blade";
    command.mode = mode;
    command.procedure = procedure;
    command.keyCode = 11;
    command.modifiers = kCommand;
    return command;
}

// Mode 0 is paired with procedure 0 and every other mode with 0x12. The action is built with 0 and
// false as its other arguments.
template <typename BuiltIn>
Make BuiltInWithMode(std::int64_t mode) {
    return [mode](VNLControl* c) {
        return std::make_unique<BuiltIn>(c, 0, false, Command(mode, mode == 0 ? 0 : 0x12));
    };
}

// Fills each direction the action reports with a one-key sequence whose key code is 123 plus the
// direction index, so direction 0 gets 123, direction 1 gets 124, and so on.
template <typename Sequence>
Make MultipleKeySequence() {
    return [](VNLControl* c) {
        auto action = std::make_unique<Sequence>(c, 1, true);
        for (std::size_t d = 0; d < action->numberOfDirections(); ++d) {
            action->setSequence({VNLKeystrokeElement(std::nullopt, 123 + d, kShift)}, d);
        }
        return action;
    };
}

// Gives every mouse action a location type, a location, a modifier and a partial window name, so
// that none of the stored mouse fields is left at its default.
template <typename Mouse>
Make MouseAction(std::uint32_t operation) {
    return [operation](VNLControl* c) {
        auto action = std::make_unique<Mouse>(operation, c);
        action->setLocationType(1);
        action->setLocation({40, 12.5});
        action->setModifierFlags(kShift);
        action->setUsePartialWindowName(true);
        action->setWindowName("Viewer");
        return action;
    };
}

// A three-byte message whose last byte is the value placeholder; the mode argument selects native
// or custom handling.
template <typename MIDI>
Make MIDIAction(std::uint32_t mode) {
    return [mode](VNLControl* c) {
        const std::uint8_t message[] = {0x90, 0x3C, VNLMIDIAction::kValuePlaceholder};
        return std::make_unique<MIDI>(mode, message, c);
    };
}

template <typename Special>
Make SpecialAction(std::int64_t mode) {
    return [mode](VNLControl* c) { return std::make_unique<Special>(c, mode); };
}

template <typename Emulation>
Make EmulationAction(std::int64_t group, std::int64_t control) {
    return [group, control](VNLControl* c) {
        return std::make_unique<Emulation>(c, VNLEmulatedControl{group, control, true, false});
    };
}

// Each of these lists is the pool that ActionDealer rotates through for one control kind. The
// order of a list decides which action a given turn receives.
std::vector<Make> ButtonActions() {
    return {
        BuiltInWithMode<VNLButtonBuiltInAction>(0),
        BuiltInWithMode<VNLButtonBuiltInAction>(1),
        BuiltInWithMode<VNLButtonBuiltInAction>(2),
        [](VNLControl* c) {
            auto action = std::make_unique<VNLButtonKeySequenceAction>(c, 2, false);
            action->sequence() = {VNLKeystrokeElement("s", 1, kCommand),
                                  VNLKeystrokeElement(std::nullopt, 36, 0)};
            return action;
        },
        MouseAction<VNLButtonMouseAction>(1),
        MIDIAction<VNLButtonMIDIAction>(VNLMIDIAction::kNativeMode),
        MIDIAction<VNLButtonMIDIAction>(VNLMIDIAction::kCustomMode),
        SpecialAction<VNLButtonSpecialAction>(4),
        SpecialAction<VNLButtonSpecialAction>(9),
        EmulationAction<VNLButtonEmulationAction>(0, 2),
    };
}

std::vector<Make> EncoderActions() {
    return {
        BuiltInWithMode<VNLEncoderBuiltInAction>(0),
        BuiltInWithMode<VNLEncoderBuiltInAction>(1),
        MultipleKeySequence<VNLEncoderKeySequenceAction>(),
        MouseAction<VNLEncoderMouseAction>(6),
        [](VNLControl* c) {
            // The encoder MIDI action takes one more argument, 4, than the other MIDI helpers
            // pass.
            const std::uint8_t message[] = {0xB0, 0x10, VNLMIDIAction::kValuePlaceholder};
            return std::make_unique<VNLEncoderMIDIAction>(VNLMIDIAction::kCustomMode, message, c,
                                                          4);
        },
        SpecialAction<VNLEncoderSpecialAction>(VNLSpecialAction::kTrackballSensitivity),
        EmulationAction<VNLEncoderEmulationAction>(0, 1),
    };
}

std::vector<Make> FourWayActions() {
    return {
        BuiltInWithMode<VNL4WayBuiltInAction>(1),
        MultipleKeySequence<VNL4WayKeySequenceAction>(),
        MouseAction<VNL4WayMouseAction>(8),
        [](VNLControl* c) {
            // The four-way MIDI action takes two messages, h and v, that differ only in their
            // second byte.
            const std::uint8_t h[] = {0xB0, 0x20, VNLMIDIAction::kValuePlaceholder};
            const std::uint8_t v[] = {0xB0, 0x21, VNLMIDIAction::kValuePlaceholder};
            return std::make_unique<VNL4WayMIDIAction>(VNLMIDIAction::kCustomMode, h, v, c);
        },
        SpecialAction<VNLSpecial4WayAction>(VNLSpecialAction::kTrackballSensitivity),
    };
}

std::vector<Make> ShuttleActions() {
    return {
        BuiltInWithMode<VNLShuttleBuiltInAction>(1),
        MultipleKeySequence<VNLShuttleKeySequenceAction>(),
        MouseAction<VNLShuttleMouseAction>(2),
        MIDIAction<VNLShuttleMIDIAction>(VNLMIDIAction::kNativeMode),
        SpecialAction<VNLShuttleSpecialAction>(VNLSpecialAction::kRawEthernet),
    };
}

std::vector<Make> JogActions() {
    return {
        BuiltInWithMode<VNLJogBuiltInAction>(1),
        MultipleKeySequence<VNLJogKeySequenceAction>(),
        MouseAction<VNLJogMouseAction>(4),
        MIDIAction<VNLJogMIDIAction>(VNLMIDIAction::kCustomMode),
        SpecialAction<VNLSpecialJogAction>(VNLSpecialAction::kDeveloperMode),
        [](VNLControl* c) { return std::make_unique<VNLJogEmulationAction>(c, 3u); },
    };
}

// Faders have a single action. With "no action" as the extra choice, faders alternate between that
// action and none.
std::vector<Make> FaderActions() {
    return {EmulationAction<VNLFaderEmulationAction>(1, 3)};
}

// Ordinary LCD lines get five actions. Lines of the 24-channel unit add the unit's button-name
// action in modes 0 and 1, seven actions in all.
std::vector<Make> LCDLineActions(bool tesselKyLine) {
    std::vector<Make> actions{
        [](VNLControl* c) { return std::make_unique<VNLLCDDisplayTextAction>(c, "Colour"); },
        [](VNLControl* c) { return std::make_unique<VNLLCDDisplayEncoderNameAction>(c); },
        [](VNLControl* c) {
            return std::make_unique<VNLLCDDisplayEmulationAction>(
                c, VNLDisplayEmulationAction::kLine2);
        },
        [](VNLControl* c) { return std::make_unique<VNLLCDDisplayButtonNameAction>(c); },
        [](VNLControl* c) {
            return std::make_unique<VNLBuiltInLCDDisplayAction>(c, Command(1, 0x300));
        },
    };
    // The unit's extra actions are appended after the shared ones, so they take the last two turns
    // of the rotation.
    if (tesselKyLine) {
        for (std::int64_t mode : {0, 1}) {
            actions.push_back([mode](VNLControl* c) {
                return std::make_unique<VNLLanternTesselKyLCDDisplayButtonNameAction>(c, mode);
            });
        }
    }
    return actions;
}

std::vector<Make> TimecodeActions() {
    return {
        [](VNLControl* c) { return std::make_unique<VNLTimecodeDisplayEmulationAction>(c); },
        [](VNLControl* c) {
            return std::make_unique<VNLBuiltInTimecodeDisplayAction>(c, Command(1, 0x301));
        },
    };
}

std::vector<Make> LCDButtonDisplayActions() {
    return {
        [](VNLControl* c) {
            return std::make_unique<TesselHiResLCDButtonDisplayTextAction>(
                c, 3, TesselHiResLCDButtonDisplayTextAction::Lines{"Cut", "Clip", "Now", {}});
        },
        [](VNLControl* c) { return std::make_unique<TesselLCDButtonDisplayIconAction>(c, 17); },
        [](VNLControl* c) {
            return std::make_unique<TesselButtonDisplayMidiEmulationAction>(
                c, TesselButtonDisplayMidiEmulationAction::kEmulate);
        },
    };
}

// Both button kinds share one pool. A kind without a case gets an empty pool; dealTo then takes
// the modulus over 1, so turn is always 0 and the control gets no action.
std::vector<Make> ActionsFor(std::int64_t type) {
    switch (type) {
        case ControlType::Button:
        case ControlType::MultiColorButton:
            return ButtonActions();
        case ControlType::Encoder:
            return EncoderActions();
        case ControlType::FourWay:
            return FourWayActions();
        case ControlType::Shuttle:
            return ShuttleActions();
        case ControlType::Jog:
            return JogActions();
        case ControlType::Fader:
            return FaderActions();
        case ControlType::LCDDisplay:
            return LCDLineActions(false);
        case ControlType::TesselKyLCDDisplay:
            return LCDLineActions(true);
        case ControlType::TimecodeDisplay:
            return TimecodeActions();
        case ControlType::LCDButtonDisplay:
            return LCDButtonDisplayActions();
        default:
            return {};
    }
}

// Gives every control and display of the model one of the actions of its kind,
// or none, in turn per kind, so that every action meets many places (the R/B
// buttons, the 24-channel unit's LCD buttons, every layer and keyset). Some
// controls also get a user name, and every control settings of its kind away
// from the defaults.
class ActionDealer {
  public:
    // Keysets are walked in order, and keysets_ is increased after each one, so the rotation in
    // dealTo shifts by one from keyset to keyset.
    void deal(TesselModelData& model) {
        for (const auto& keyset : model.keysets()) {
            for (const auto& layer : keyset->layers()) {
                dealTo(layer->groups());
                dealTo(layer->displayGroups());
            }
            ++keysets_;
        }
    }

  private:
    // Every control of every group is dealt in turn; the groups' order is the order of the turns.
    void dealTo(const std::vector<VNLLayer::Group>& groups) {
        for (const auto& group : groups) {
            for (const auto& control : group) {
                dealTo(*control);
            }
        }
    }

    // The pool for a control kind is built on first use and cached in actions_, so ActionsFor runs
    // once per kind.
    void dealTo(VNLControl& control) {
        const std::int64_t type = control.vnlControlType();
        auto [entry, added] = actions_.try_emplace(type);
        if (added) {
            entry->second = ActionsFor(type);
        }
        const std::vector<Make>& choices = entry->second;
        // Shifted per keyset, so that the places of a small group meet other
        // actions in the next keyset.
        const std::size_t turn = (turns_[type]++ + keysets_) % (choices.size() + 1);
        control.setAction(turn < choices.size() ? choices[turn](&control) : nullptr);
        // named_ counts every control dealt, across all kinds and keysets. Every seventh control,
        // the 7th, the 14th and so on, gets the user name "User 7", "User 14".
        if (++named_ % 7 == 0) {
            control.setUserName("User " + std::to_string(named_));
        }
        // Configure is given the same running count, so neighbouring controls get different
        // settings.
        Configure(control, named_);
    }

    // Settings away from the defaults of both programs.
    static void Configure(VNLControl& control, std::size_t n) {
        if (auto* multiColor = dynamic_cast<VNLMultiColorButtonControl*>(&control)) {
            multiColor->setOnColor(static_cast<std::int64_t>(n % 64));
            multiColor->setOffColor(static_cast<std::int64_t>((n * 5) % 64));
        }
        if (auto* fourWay = dynamic_cast<VNL4WayControl*>(&control)) {
            fourWay->setOnColor(static_cast<std::int64_t>(n % 8));
            fourWay->setBrightness(static_cast<std::int64_t>(n % 16));
        }
        if (auto* jog = dynamic_cast<VNLJogControl*>(&control)) {
            jog->setSensitivity(static_cast<std::int64_t>(n % 128));
        }
        control.setLatched(n % 2 == 1);
    }

    // actions_ caches a pool per kind, turns_ counts the turns per kind, named_ counts all
    // controls, and keysets_ counts the keysets already dealt.
    std::map<std::int64_t, std::vector<Make>> actions_;
    std::map<std::int64_t, std::size_t> turns_;
    std::size_t named_ = 0;
    std::size_t keysets_ = 0;
};

// ---- The application's model ------------------------------------------------

struct KeysetPlan {
    const char* name;
    // Application code as a four-character value; 0 is stored as no code.
    std::uint32_t signature;
    std::optional<std::string> bundleID;
    std::uint64_t emulationMode;
    // A keyset connected via the relay is given port 49200; every other keyset gets 49152.
    bool viaRelay;
    bool reversedRB;
};

// Default keyset first; applications with a signature, matched by bundle
// identifier ("????" or no code at all), and a second keyset for a signature
// that already has one.
const std::vector<KeysetPlan> kKeysets = {
    {"Final Cut Pro X", fourCCFromString("????"), "com.apple.FinalCut", 0, false, false},
    {"Pro Tools", fourCCFromString("PTul"), "com.avid.ProTools", 3, true, true},
    {"Logic", fourCCFromString("Lgic"), std::nullopt, 1, false, false},
    {"Ardour", 0, "org.ardour.Ardour", 2, true, false},
    {"Pro Tools (second)", fourCCFromString("PTul"), "com.avid.ProTools.second", 0, false, true},
};

// The default keyset and the first `count` keysets above.
std::unique_ptr<TesselModelData> ApplicationModel(std::size_t count, bool assigned) {
    auto model = std::make_unique<TesselModelData>();
    // The loop stops at the end of the plan list, so a count of more than five still gives five
    // planned keysets.
    for (std::size_t k = 0; k < count && k < kKeysets.size(); ++k) {
        const KeysetPlan& plan = kKeysets[k];
        auto keyset = model->createKeysetWithName(plan.name, plan.signature, plan.bundleID);
        keyset->setEmulationMode(plan.emulationMode);
        keyset->setConnectViaEthernet(plan.viaRelay);
        keyset->setEthernetPort(plan.viaRelay ? 49200 : 49152);
        // The static_cast relies on createKeysetWithName having made a TesselKeyset.
        static_cast<TesselKeyset&>(*keyset).setReverseRBButtons(plan.reversedRB);
        model->addKeyset(std::move(keyset));
    }
    // The owner keyset is given the signature and bundle identifier of the second plan.
    model->setHasOwnerKeyset(true, "com.avid.ProTools", fourCCFromString("PTul"));
    // Without dealing, the controls keep whatever actions and settings the new model gives them.
    if (assigned) {
        ActionDealer().deal(*model);
    }
    return model;
}

// Writes the whole model into a new dictionary, the value the driver reads as its preference.
Dict Written(const TesselModelData& model) {
    Dict stored;
    model.writeTo(stored);
    return stored;
}

// ---- The driver's model, from the stored preference value -------------------

class AppArchiveInDriver : public vnl::driver_tests::ModelBench {
  protected:
    // Clears the log sink in case makeModel threw while the sink was set, so the sink, which
    // captures this fixture, does not outlive it.
    ~AppArchiveInDriver() override { vnl::log::setSink(nullptr); }

    // Through the XML text, as the driver finds it in the preference file. Any
    // error line the driver logs while reading is kept.
    std::unique_ptr<Tessel_DriverModelData> DriverModelFrom(const Dict& stored) {
        // Goes through the XML text and back, so the driver reads what a parser produces rather
        // than the dictionary in memory.
        const std::string xml = vnl::plist::writeXml(vnl::plist::Value(stored));
        auto read = vnl::plist::readXml(xml);
        // gtest streams the message only when the expectation fails, so read.error() is only
        // reached when the read failed.
        EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().reason);
        if (!read.ok()) {
            return nullptr;
        }
        // The sink captures this fixture and keeps only lines at priority LOG_ERR or more severe,
        // since syslog priorities grow smaller as severity grows.
        vnl::log::setSink([this](int priority, std::string_view line) {
            if (priority <= LOG_ERR) {
                driverErrors.emplace_back(line);
            }
        });
        auto model = makeModel(std::move(read).value());
        // The sink is removed right away, so logging from later driver calls is not collected.
        vnl::log::setSink(nullptr);
        return model;
    }

    std::vector<std::string> driverErrors;
};

std::string Text(std::uint32_t code) {
    return vnl::plist::fourCCToString(code);
}

// The keyset the application holds to be an application's; without one the
// default keyset serves it.
std::uint32_t ApplicationsChoice(const TesselModelData& app, std::uint32_t signature,
                                 const std::string& bundleID) {
    // A negative index means that no keyset claims the application, and the default keyset at
    // index 0 answers instead.
    const std::int64_t index = app.indexOfKeysetForApplication(signature, bundleID);
    return index < 0 ? 0 : static_cast<std::uint32_t>(index);
}

void ExpectSameIdentity(const VNLKeyset& app, Tessel_DriverKeyset& driver) {
    EXPECT_EQ(driver.Name(), app.name().value_or(""));
    EXPECT_EQ(Text(driver.Signature()), Text(app.signature()));
    EXPECT_EQ(driver.Signature(), app.signature());
    EXPECT_EQ(driver.BundleID(), app.bundleID().value_or(""));
    EXPECT_EQ(driver.EmulationMode(), app.emulationMode());
    // A target identifier the application never made reads as "none".
    EXPECT_EQ(driver.TargetID(),
              app.targetID() != 0 ? app.targetID() : VNL_DriverKeyset::kNoSignature);
    EXPECT_EQ(driver.ConnectViaEthernet(), app.connectViaEthernet());
    // The driver's port is widened to the application's unsigned 64-bit type before the
    // comparison.
    EXPECT_EQ(static_cast<std::uint64_t>(driver.EthernetPort()), app.ethernetPort());
    EXPECT_EQ(driver.RandBButtonsAreReversed(),
              static_cast<const TesselKeyset&>(app).reverseRBButtons());
    // Every layer must exist in the driver, including layers whose controls no test compares.
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        EXPECT_NE(driver.LayerAt(layer), nullptr) << "layer " << layer;
    }
}

// Data group of the 24-channel unit's LCD buttons.
constexpr std::size_t kLCDButtonGroup = 24;
// What the driver's LCD button answers for a button in no group.
constexpr std::int64_t kNoGroup = -1;

TEST_F(AppArchiveInDriver, KeysetsKeepTheirIdentityAndServeTheSameApplications) {
    const auto app = ApplicationModel(kKeysets.size(), false);
    // The 24-channel unit's button groups of one layer, edited in the
    // application (members are LCD-button indexes of data group 24).
    constexpr std::size_t kGroupedKeyset = 2, kGroupedLayer = 2;
    auto& grouped =
        static_cast<TesselLayer&>(*app->keysetAtIndex(kGroupedKeyset)->layers()[kGroupedLayer]);
    ASSERT_TRUE(grouped.buttonGroups().create("Tools"));
    ASSERT_TRUE(grouped.buttonGroups().create("Views"));
    // Group 0 gets buttons 0, 5 and 30, and group 1 gets 24 and 239, in the order the driver is
    // expected to list them.
    for (std::int64_t button : {0, 5, 30}) {
        grouped.buttonGroups().addButton(button, 0);
    }
    for (std::int64_t button : {24, 239}) {
        grouped.buttonGroups().addButton(button, 1);
    }

    const auto driver = DriverModelFrom(Written(*app));
    ASSERT_TRUE(driver);
    // front() is only evaluated when the list is not empty, because gtest streams the message only
    // on failure.
    EXPECT_TRUE(driverErrors.empty()) << driverErrors.front();

    ASSERT_EQ(driver->NumKeysets(), app->numberOfKeysets());
    for (std::uint32_t k = 0; k < driver->NumKeysets(); ++k) {
        SCOPED_TRACE("keyset " + std::to_string(k));
        auto* keyset = dynamic_cast<Tessel_DriverKeyset*>(driver->KeysetAt(k));
        ASSERT_NE(keyset, nullptr);
        ExpectSameIdentity(*app->keysetAtIndex(k), *keyset);
    }
    EXPECT_TRUE(driver->HasOwnerKeyset());
    EXPECT_EQ(driver->OwnerBundleID(), app->ownerKeysetBundleID().value_or(""));
    EXPECT_EQ(Text(driver->OwnerSignature()), Text(app->ownerKeysetSignature()));

    auto* layer =
        dynamic_cast<Tessel_DriverLayer*>(driver->KeysetAt(kGroupedKeyset)->LayerAt(kGroupedLayer));
    ASSERT_NE(layer, nullptr);
    // Groups must arrive in the order they were created, with their members in the order they were
    // added.
    EXPECT_EQ(layer->ButtonGroups(),
              (std::vector<std::vector<std::uint32_t>>{{0, 5, 30}, {24, 239}}));
    // Button 100 is in no group, so the application's groupOf gives nullopt and the expected
    // answer is kNoGroup.
    for (std::uint32_t button : {0u, 5u, 24u, 30u, 100u, 239u}) {
        auto* lcdButton = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(
            layer->ControlAt(kLCDButtonGroup, button));
        ASSERT_NE(lcdButton, nullptr) << "LCD button " << button;
        EXPECT_EQ(lcdButton->GetButtonGroup(),
                  grouped.buttonGroups().groupOf(button).value_or(kNoGroup))
            << "LCD button " << button;
    }

    struct Front {
        const char* signature;
        const char* bundleID;
        std::uint32_t keyset;
    };
    // Each planned keyset sits one index after its plan, since index 0 is the default keyset: the
    // first plan is keyset 1, the second is keyset 2. The application and the driver must choose
    // the same index for every front.
    const Front fronts[] = {
        {"????", "com.apple.FinalCut", 1},
        {"PTul", "com.avid.ProTools", 2},
        {"PTul", "com.avid.ProTools.second", 2},  // the first keyset of a signature wins
        {"Lgic", "com.apple.logic10", 3},
        {"????", "org.ardour.Ardour", 4},   // stored without a signature
        {"????", "com.apple.finalcut", 0},  // bundle identifiers match exactly
        {"????", "com.apple.FinalCut.Helper", 0},
        {"FCPX", "com.apple.FinalCut", 1},  // no keyset of the signature: by bundle
        {"????", "org.example.unknown", 0},
        {"Zzzz", "", 0},
    };
    for (const Front& front : fronts) {
        SCOPED_TRACE(std::string(front.signature) + " " + front.bundleID);
        const std::uint32_t signature = fourCCFromString(front.signature);
        EXPECT_EQ(ApplicationsChoice(*app, signature, front.bundleID), front.keyset);
        // The driver is asked with the same signature and bundle identifier as the application, so
        // any difference in matching rules shows up here.
        EXPECT_EQ(driver->KeysetIndexForApplication(signature, front.bundleID), front.keyset);
    }
}

// One place of one layer whose stored action did not arrive as expected.
struct Mismatch {
    std::string where;
    std::string what;
};

std::string Place(std::uint32_t keyset, std::uint32_t layer, const char* kind, std::size_t group,
                  std::size_t index) {
    return "keyset " + std::to_string(keyset) + " layer " + std::to_string(layer) + " " + kind +
           " (" + std::to_string(group) + ", " + std::to_string(index) + ")";
}

// Twenty-four bytes hold "0x", up to sixteen hex digits and the terminator, so snprintf never
// truncates.
std::string Hex(std::int64_t code) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(code));
    return text;
}

template <typename Value>
std::optional<std::string> Differs(const char* what, Value driver, std::int64_t stored) {
    if (static_cast<std::int64_t>(driver) == stored) {
        return std::nullopt;
    }
    return std::string(what) + " " + std::to_string(static_cast<std::int64_t>(driver)) +
           ", stored " + std::to_string(stored);
}

// The settings of the control's kind that the driver reads.
std::optional<std::string> CompareSettings(const VNLControl& app, VNL_DriverControl& driver) {
    // Returns the first setting that differs, or nullopt. Button kinds check the latch first; a
    // multi-colour button then also checks its colours in the next branch.
    const std::int64_t type = app.vnlControlType();
    if (type == ControlType::Button || type == ControlType::MultiColorButton) {
        auto* button = dynamic_cast<VNL_DriverButtonControl*>(&driver);
        if (!button) {
            return "not a button in the driver";
        }
        if (auto latch = Differs("latched", button->IsLatched(), app.latched())) {
            return latch;
        }
    }
    if (const auto* multiColor = dynamic_cast<const VNLMultiColorButtonControl*>(&app)) {
        auto* button = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(&driver);
        if (!button) {
            return "not a multi-colour button in the driver";
        }
        if (auto on = Differs("on colour", button->GetOnColor(), multiColor->onColor())) {
            return on;
        }
        return Differs("off colour", button->GetOffColor(), multiColor->offColor());
    }
    if (const auto* fourWay = dynamic_cast<const VNL4WayControl*>(&app)) {
        auto* trackball = dynamic_cast<VNL_Driver4WayControl*>(&driver);
        if (!trackball) {
            return "not a four-way control in the driver";
        }
        if (auto colour = Differs("colour", trackball->GetColor(), fourWay->onColor())) {
            return colour;
        }
        return Differs("brightness", trackball->GetBrightness(), fourWay->brightness());
    }
    if (const auto* jog = dynamic_cast<const VNLJogControl*>(&app)) {
        auto* wheel = dynamic_cast<VNL_DriverJogControl*>(&driver);
        if (!wheel) {
            return "not a jog wheel in the driver";
        }
        return Differs("jog sensitivity", wheel->Sensitivity(), jog->sensitivity());
    }
    // Control kinds without settings the driver reads always compare equal here.
    return std::nullopt;
}

// Compares one application control with the driver's control at its place.
std::optional<std::string> Compare(const VNLControl& app, VNL_DriverControl* driver,
                                   std::set<std::pair<std::int64_t, std::int64_t>>& stored) {
    // Checks, in order, that the control exists, its name, its type, its user name, its settings
    // and its action. The first difference is returned as text; nullopt means the control arrived
    // as stored.
    if (!driver) {
        return "missing in the driver";
    }
    if (driver->Name() != app.name()) {
        return "named \"" + std::string(driver->Name()) + "\", stored \"" + app.name() + "\"";
    }
    if (driver->ControlType() != static_cast<std::uint32_t>(app.vnlControlType())) {
        return "type " + std::to_string(driver->ControlType()) + ", stored " +
               std::to_string(app.vnlControlType());
    }
    // The user name is compared only when it is stored and not empty; absent and empty names skip
    // the check.
    if (app.userName() && !app.userName()->empty() &&
        driver->DisplayableName() != *app.userName()) {
        return "user name \"" + driver->DisplayableName() + "\", stored \"" + *app.userName() +
               "\"";
    }
    if (auto settings = CompareSettings(app, *driver)) {
        return settings;
    }
    const VNLAction* action = app.action();
    const VNL_DriverAction* made = driver->Action();
    // With no stored action, the driver must not have made one either.
    if (!action) {
        return made ? std::optional<std::string>("an action without a stored one") : std::nullopt;
    }
    const std::int64_t mode = BuiltInModeOf(*action);
    // Every code and mode pair is recorded before any later check can fail, so the coverage check
    // at the end of the test counts it.
    stored.emplace(action->actionType(), mode);
    const Reported* expected = ExpectationFor(action->actionType(), mode);
    if (!expected) {
        return "stored code " + Hex(action->actionType()) + " is not in the expectation table";
    }
    // A row without a type means the driver must make no action for that code.
    if (!expected->type) {
        return made ? std::optional<std::string>("an action for " + Hex(action->actionType()) +
                                                 ", which the driver has no class for")
                    : std::nullopt;
    }
    if (!made) {
        return "no action for stored " + Hex(action->actionType()) + ", expected " +
               Hex(*expected->type);
    }
    if (made->ActionType() != *expected->type) {
        return "reports " + Hex(made->ActionType()) + " for stored " + Hex(action->actionType()) +
               ", expected " + Hex(*expected->type);
    }
    return std::nullopt;
}

TEST_F(AppArchiveInDriver, EveryControlAndDisplayArrivesWithItsAction) {
    // All three planned keysets, after the default keyset, are built with actions dealt to them.
    const auto app = ApplicationModel(3, true);
    const auto driver = DriverModelFrom(Written(*app));
    ASSERT_TRUE(driver);
    // front() is only read on failure, when the list holds at least one line.
    EXPECT_TRUE(driverErrors.empty())
        << driverErrors.size() << " error lines, first " << driverErrors.front();
    ASSERT_EQ(driver->NumKeysets(), app->numberOfKeysets());

    std::vector<Mismatch> mismatches;
    std::set<std::pair<std::int64_t, std::int64_t>> stored;
    std::size_t compared = 0;
    for (std::uint32_t k = 0; k < driver->NumKeysets(); ++k) {
        const VNLKeyset& appKeyset = *app->keysetAtIndex(k);
        VNL_DriverKeyset* driverKeyset = driver->KeysetAt(k);
        // The application's layers are indexed by the driver's layer count, and their controls and
        // displays are looked up in the driver's separate tables with the same group and index.
        for (std::uint32_t l = 0; l < VNL_DriverKeyset::kLayerCount; ++l) {
            const VNLLayer& layer = *appKeyset.layers()[l];
            for (std::size_t g = 0; g < layer.groups().size(); ++g) {
                for (std::size_t i = 0; i < layer.groups()[g].size(); ++i) {
                    VNL_DriverControl* d = driverKeyset->ControlAt(l, static_cast<std::uint32_t>(g),
                                                                   static_cast<std::uint32_t>(i));
                    if (auto what = Compare(*layer.groups()[g][i], d, stored)) {
                        mismatches.push_back({Place(k, l, "control", g, i), *what});
                    }
                    ++compared;
                }
            }
            for (std::size_t g = 0; g < layer.displayGroups().size(); ++g) {
                for (std::size_t i = 0; i < layer.displayGroups()[g].size(); ++i) {
                    VNL_DriverControl* d = driverKeyset->DisplayAt(l, static_cast<std::uint32_t>(g),
                                                                   static_cast<std::uint32_t>(i));
                    if (auto what = Compare(*layer.displayGroups()[g][i], d, stored)) {
                        mismatches.push_back({Place(k, l, "display", g, i), *what});
                    }
                    ++compared;
                }
            }
        }
    }

    // The lower bound makes sure the walk really covered the model and did not pass because there
    // were few places to compare.
    EXPECT_GT(compared, 15000u);
    std::string report;
    // Only the first 20 differences are listed; the total count is still reported.
    for (std::size_t m = 0; m < mismatches.size() && m < 20; ++m) {
        report += mismatches[m].where + ": " + mismatches[m].what + "\n";
    }
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " places differ, first:\n" << report;

    // Every code the application can store has been through the driver
    // (0x609 exists only in the driver).
    for (const Reported& row : kDriverReports) {
        // Code 0x609 is skipped because no application action stores it.
        if (row.code == 0x609) {
            continue;
        }
        // A row with a mode needs that exact code and mode pair to have been stored; a row without
        // a mode is satisfied by any stored pair with its code.
        const bool seen = row.builtInMode
                              ? stored.count({row.code, *row.builtInMode}) > 0
                              : std::any_of(stored.begin(), stored.end(),
                                            [&](const auto& s) { return s.first == row.code; });
        EXPECT_TRUE(seen) << "no control stored " << Hex(row.code);
    }
}

// Finds the stored dictionary of a control: keyset, layer, data group, index.
Dict& StoredControl(Dict& model, std::size_t keyset, std::size_t layer, std::size_t group,
                    std::size_t index) {
    // Walks from the keyset array to the layers, then to the groups, then to one group's array and
    // finally to the control's dictionary. at() throws std::out_of_range for an index that does
    // not exist.
    auto& keysets = *model.find(keys::VNL_Key_Keysets)->array();
    auto& layers = *keysets.at(keyset).dict()->find(keys::VNL_Key_Layers)->array();
    auto& groups = *layers.at(layer).dict()->find(keys::VNL_Key_Groups)->array();
    return *groups.at(group).array()->at(index).dict();
}

// Data group of the faders.
constexpr std::size_t kFaderGroup = 21;

TEST_F(AppArchiveInDriver, EightBitFaderMIDIIsTheDriversOwn) {
    const auto app = ApplicationModel(2, false);
    Dict stored = Written(*app);
    Dict eightBit;
    // An action dictionary is built by hand with code 0x609, a code the application's own actions
    // never write.
    eightBit.set(std::string(keys::VNL_Key_ActionType), std::int64_t{0x609});
    eightBit.set(std::string(keys::VNL_Key_MIDIMode), std::int64_t{1});
    eightBit.set(std::string(keys::VNL_Key_FaderResolution), std::int64_t{2});
    // The action is put on fader 3 of keyset 1, layer 0, replacing whatever action was stored
    // there.
    StoredControl(stored, 1, 0, kFaderGroup, 3).set(std::string(keys::VNL_Key_Action), eightBit);

    const auto driver = DriverModelFrom(stored);
    ASSERT_TRUE(driver);
    VNL_DriverControl* fader = driver->ControlAt(1, 0, kFaderGroup, 3);
    ASSERT_NE(fader, nullptr);
    ASSERT_NE(fader->Action(), nullptr);
    // The expected type comes from the 0x609 row; that row has no mode, so the 0 passed as the
    // mode does not matter.
    EXPECT_EQ(fader->Action()->ActionType(), *ExpectationFor(0x609, 0)->type);

    // The application reads the same archive without that action.
    const TesselModelData reread{VNLArchiveReader(stored)};
    EXPECT_EQ(reread.controlForKeyset(1, 0, kFaderGroup, 3)->action(), nullptr);
}

// A control the application read from an archive without "VNLUName" (an older
// archive or an imported keyset file) has no user name and writes none back.
// The driver reads "VNLAction" only after a readable "VNLUName", so the action
// the user gives that control afterwards must still reach the driver.
TEST_F(AppArchiveInDriver, ActionOfControlReadWithoutUserNameReachesTheDriver) {
    constexpr std::size_t kKeyset = 2, kLayer = 1, kGroup = 5, kIndex = 3;  // F4
    Dict older = Written(*ApplicationModel(2, false));
    // Removing the user-name key makes this control look as if it had been read from an archive
    // without one.
    StoredControl(older, kKeyset, kLayer, kGroup, kIndex).erase(keys::VNL_Key_UserName);

    TesselModelData app{VNLArchiveReader(older)};
    VNLControl* f4 = app.controlForKeyset(kKeyset, kLayer, kGroup, kIndex);
    ASSERT_NE(f4, nullptr);
    // The action is given after reading, as a user would give it to the control.
    f4->setAction(SpecialAction<VNLButtonSpecialAction>(5)(f4));

    Dict stored = Written(app);
    // Records whether the rewrite stored the user-name key; this is only used to choose the
    // failure message.
    const bool storedUserName =
        StoredControl(stored, kKeyset, kLayer, kGroup, kIndex).contains(keys::VNL_Key_UserName);
    const auto driver = DriverModelFrom(stored);
    ASSERT_TRUE(driver);
    VNL_DriverControl* driverF4 = driver->ControlAt(kKeyset, kLayer, kGroup, kIndex);
    ASSERT_NE(driverF4, nullptr);
    ASSERT_NE(driverF4->Action(), nullptr)
        << (storedUserName ? "F4 was stored with \"VNLUName\""
                           : "the application stored F4 without \"VNLUName\"");
    // The driver must report the action as 0x105.
    EXPECT_EQ(driverF4->Action()->ActionType(), 0x105u);
}


// A damaged archive: a "VNLKeysets" entry that is no keyset, and a control
// that cannot be read. Both sides skip the entry (so the keysets keep their
// indexes on both), rebuild the control from the defaults and keep the
// controls after it as stored.
TEST_F(AppArchiveInDriver, ADamagedArchiveIsReadTheSameWayByBoth) {
    const auto written = ApplicationModel(3, true);
    Dict damaged = Written(*written);
    constexpr std::size_t kKeyset = 2, kLayer = 1, kGroup = 0, kControl = 2;
    {
        auto& groups = *(*damaged.find(keys::VNL_Key_Keysets)->array())
                            .at(kKeyset)
                            .dict()
                            ->find(keys::VNL_Key_Layers)
                            ->array()
                            ->at(kLayer)
                            .dict()
                            ->find(keys::VNL_Key_Groups)
                            ->array();
        // Replaces the third control of group 0 with a string, so the readers cannot take a
        // control from that entry.
        groups.at(kGroup).array()->at(kControl) = vnl::plist::Value(std::string("not a control"));
        auto& keysets = *damaged.find(keys::VNL_Key_Keysets)->array();
        // A string is inserted at position 1 of the keyset array, which shifts later entries by
        // one. Both readers must skip it for their keyset counts to equal the written model's.
        keysets.insert(keysets.begin() + 1, vnl::plist::Value(std::string("not a keyset")));
    }

    const auto app = std::make_unique<TesselModelData>(VNLArchiveReader(damaged, "model"));
    const auto driver = DriverModelFrom(damaged);
    ASSERT_TRUE(driver);
    // The counts are asserted before the loop, so the indexes compared below mean the same keyset
    // on both sides.
    ASSERT_EQ(app->numberOfKeysets(), written->numberOfKeysets());
    ASSERT_EQ(driver->NumKeysets(), app->numberOfKeysets());

    std::set<std::pair<std::int64_t, std::int64_t>> stored;
    std::vector<Mismatch> mismatches;
    for (std::uint32_t k = 0; k < driver->NumKeysets(); ++k) {
        // Names are compared index by index, so if the inserted entry were kept as a keyset, every
        // later name would be off by one.
        EXPECT_EQ(driver->KeysetAt(k)->Name(), app->keysetAtIndex(k)->name().value_or(""));
        // Only the damaged layer is compared; the damaged control is compared with what the
        // application rebuilt in its place.
        const VNLLayer& layer = *app->keysetAtIndex(k)->layers()[kLayer];
        for (std::size_t g = 0; g < layer.groups().size(); ++g) {
            for (std::size_t i = 0; i < layer.groups()[g].size(); ++i) {
                VNL_DriverControl* d = driver->KeysetAt(k)->ControlAt(
                    kLayer, static_cast<std::uint32_t>(g), static_cast<std::uint32_t>(i));
                if (auto what = Compare(*layer.groups()[g][i], d, stored)) {
                    mismatches.push_back({Place(k, kLayer, "control", g, i), *what});
                }
            }
        }
    }
    std::string report;
    for (std::size_t m = 0; m < mismatches.size() && m < 20; ++m) {
        report += mismatches[m].where + ": " + mismatches[m].what + "\n";
    }
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " places differ, first:\n" << report;

    // The control after the damaged one keeps its stored action on both sides.
    const VNLControl& after =
        *app->keysetAtIndex(kKeyset)->layers()[kLayer]->groups()[kGroup][kControl + 1];
    const VNLControl& original =
        *written->keysetAtIndex(kKeyset)->layers()[kLayer]->groups()[kGroup][kControl + 1];
    // The dealer's rotation must have given the original control an action, otherwise this check
    // would prove nothing.
    ASSERT_NE(original.action(), nullptr);
    ASSERT_NE(after.action(), nullptr) << "the application lost the control after the damage";
    // The control after the damaged entry must keep its stored action code in the application too,
    // not only in the driver.
    EXPECT_EQ(after.action()->actionType(), original.action()->actionType());
}

}  // namespace
