// The button controls of the product model: what each kind does with the
// hardware's values (action calls), what it lights on the unit (exact bytes
// through the device message tables) and what the bank buttons send to hosts.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankLeftControl.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankRightControl.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_Driver_Bank_Enable_Control.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/plist/Value.h"
#include "platform/runloop/ManualClock.h"
#include "tests/VNL_MIDI_Drivers/fakes/FakeHostMIDIOutput.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using vnl::common::ControlGroup;
using vnl::common::Index;
// The byte that follows F0 in the colour messages built below.
constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
// The emulation mode set on the keyset in the bank tests, under which bank enable and the bank
// buttons stop acting as plain buttons.
constexpr std::uint32_t kEmulationA = 1;

// One action call: the name given in control(), the value passed in, and the bytes of the MIDI
// message it came with, empty when there was none.
struct Call {
    std::string control;
    std::int32_t value;
    Bytes message;
    bool operator==(const Call&) const = default;
};

// Notes each call with the bytes of its message, in one log for all controls.
class RecordingAction : public VNL_DriverAction {
  public:
    RecordingAction(VNL_DriverControl* control, std::string name, std::vector<Call>& log)
        : VNL_DriverAction(vnl::plist::Dict{}, control), name_(std::move(name)), log_(log) {}
    std::uint32_t ActionType() const override { return 0x102; }
    // GetMessage gets the full kCapacity buffer and shrinks length to the bytes it wrote; with no
    // message the bytes are cleared, so the log shows an empty message.
    void Execute(ControlAxis, std::int32_t value, VNL_MIDIMessage* message) override {
        Bytes bytes(VNL_MIDIMessage::kCapacity);
        std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
        if (message) {
            message->GetMessage(bytes.data(), length);
        }
        bytes.resize(message ? length : 0);
        log_.push_back({name_, value, bytes});
    }

  private:
    std::string name_;
    std::vector<Call>& log_;
};

// The arguments of one GetButtonColorMessage call: group and control index, then the two colour
// values.
struct ColourCall {
    std::uint32_t group, control, first, second;
    bool operator==(const ColourCall&) const = default;
};

// The product's builder, noting every colour message asked of it (groups
// without a colour message of their own included).
class RecordingConstants : public Tessel_Driver_Constants {
  public:
    RecordingConstants(StandaloneModeSource source, std::vector<ColourCall>& log)
        : Tessel_Driver_Constants(std::move(source)), log_(log) {}
    // Logs first and then defers to the product's builder, so the bytes sent to the unit are still
    // the real ones.
    bool GetButtonColorMessage(std::uint32_t group, std::uint32_t control, std::uint32_t first,
                               std::uint32_t second, std::uint8_t* buffer,
                               std::uint32_t& length) override {
        log_.push_back({group, control, first, second});
        return Tessel_Driver_Constants::GetButtonColorMessage(group, control, first, second, buffer,
                                                              length);
    }

  private:
    std::vector<ColourCall>& log_;
};

class RecordingProcessor : public TesselIOProcessor {
  public:
    // Swaps in the recording constants, whose mode source reads this processor's unit mode each
    // time it is called, and routes host output to the fake so bank notes land in toHost.
    RecordingProcessor(DriverContext& context, std::vector<ColourCall>& colours)
        : TesselIOProcessor(context, vnl::plist::Dict{}) {
        Parts().SetDriverConstants(
            std::make_unique<RecordingConstants>([this] { return Unit().Mode(); }, colours));
        context.SetHostMIDI(&host);
    }
    // Its own services go back in before it goes.
    ~RecordingProcessor() override { Services().Publish(); }
    RecordingProcessor(const RecordingProcessor&) = delete;
    RecordingProcessor& operator=(const RecordingProcessor&) = delete;
    // Collects each message bound for the unit instead of sending it, so tests can compare exact
    // bytes.
    void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) override {
        toUnit.emplace_back(bytes, bytes + length);
    }

    std::vector<Bytes> toUnit;
    vnl::driver_fakes::FakeHostMIDIOutput host;
    // Declared after host, which members are initialised in declaration order, so the reference
    // binds to a vector that already exists.
    std::vector<Bytes>& toHost = host.sent;
};

class ButtonControlsTest : public ::testing::Test {
  protected:
    // The cast relies on the processor's model being a Tessel_DriverModelData.
    Tessel_DriverModelData& model() { return *dynamic_cast<Tessel_DriverModelData*>(io.Model()); }
    VNL_DriverKeyset& keyset() { return *model().SelectedKeyset(); }

    // The selected layer's control there, of the kind expected, acting
    // through a recording action.
    template <typename Kind>
    Kind& control(ControlGroup group, std::uint32_t index, std::string name) {
        // Looks the control up in the model, throws if it is of another kind, and replaces its
        // action with a recorder that logs under name. Calling this again on the same control
        // replaces the recorder.
        auto* found = dynamic_cast<Kind*>(model().ControlAt(Index(group), index));
        if (!found) {
            throw std::runtime_error("no control of that kind at " + name);
        }
        found->SetAction(std::make_unique<RecordingAction>(found, std::move(name), calls));
        return *found;
    }
    // What the unit's switch sends, as the I/O processor hands it over.
    void press(VNL_DriverControl& button, std::int32_t value) {
        VNL_MIDIMessage message;
        // A note-on whose last byte is 0x7F for a press and 0 for a release; the group test checks
        // that an action receives exactly these bytes.
        const std::uint8_t bytes[] = {0x90, 0x01, static_cast<std::uint8_t>(value ? 0x7F : 0)};
        message.SetMessage(bytes, sizeof bytes);
        button.Execute(value, ControlAxis::First, &message);
    }
    void advance(double seconds) {
        // Moves the manual clock by a fractional number of seconds, converted to the run loop
        // clock's duration.
        clock.advance(std::chrono::duration_cast<vnl::runloop::Clock::Duration>(
            std::chrono::duration<double>(seconds)));
    }
    std::vector<std::int32_t> valuesOf(const std::string& name) const {
        std::vector<std::int32_t> values;
        for (const Call& c : calls) {
            if (c.control == name) {
                values.push_back(c.value);
            }
        }
        return values;
    }

    // Declared in dependency order: the clock drives the timer, the timer the context, and the
    // context the processor; members are built in this order and destroyed in reverse.
    vnl::runloop::ManualClock clock{vnl::runloop::Clock::TimePoint(std::chrono::seconds(1000))};
    VNLMasterTimer timer{VNLMasterTimer::kDriverPeriod, nullptr, clock};
    DriverContext context{&timer};
    std::vector<ColourCall> colours;
    RecordingProcessor io{context, colours};
    // Only written through recording actions, which control() installs once the fixture is fully
    // built.
    std::vector<Call> calls;
};

// Colour message for a KDW LCD button: the button number, a zero byte and the two colour values.
// KyColour differs only in the third byte.
Bytes KDWColour(std::uint8_t button, std::uint8_t first, std::uint8_t second) {
    return {0xF0, MFR, 0x26, 0x04, button, 0x00, first, second, 0xF7};
}
Bytes KyColour(std::uint8_t button, std::uint8_t first, std::uint8_t second) {
    return {0xF0, MFR, 0x2D, 0x04, button, 0x00, first, second, 0xF7};
}

// --- Plain and latching buttons ---------------------------------------------

TEST_F(ButtonControlsTest, PlainAndLatchingButtonsRunTheirActionAndLightTheUnit) {
    const Bytes lit{0xBF, 0x12, 0x11};
    const Bytes dark{0xBF, 0x13, 0x11};
    // A latching button acts only on presses, alternating 1 and 0, so releases bring neither an
    // action call nor a light; a plain button passes every value through.
    struct Case {
        const char* what;
        bool latched;
        std::vector<std::int32_t> presses;
        std::vector<std::int32_t> actionValues;
        std::vector<Bytes> lights;
    } cases[] = {
        {"plain", false, {1, 0, 1, 0}, {1, 0, 1, 0}, {lit, dark, lit, dark}},
        {"latching", true, {1, 0, 1, 0}, {1, 0}, {lit, dark}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case clears both logs and sets the value back to 0, so the shared button starts
        // off.
        calls.clear();
        io.toUnit.clear();
        auto& button = control<VNL_DriverButtonControl>(ControlGroup::MKeys, 2, "button");
        button.SetValue(ControlAxis::First, 0);
        button.SetLatched(c.latched);
        for (std::int32_t value : c.presses) {
            press(button, value);
        }
        EXPECT_EQ(valuesOf("button"), c.actionValues);
        EXPECT_EQ(io.toUnit, c.lights);
    }
}

// --- Multi-colour buttons ---------------------------------------------------

TEST_F(ButtonControlsTest, SingleColouredButtonsGetTheColourOfTheirStateOnly) {
    // Setting the on colour while the button is off sends nothing; setting the off colour sends it
    // as both halves of the message.
    io.HandleChangeStandaloneKDWState(true);
    auto& lcd = control<VNL_Driver_MultiColorButtonControl>(ControlGroup::KDWLCDButtons, 2, "lcd");
    lcd.SetOnColor(0x30);
    lcd.SetOffColor(0x03);
    EXPECT_EQ(io.toUnit, (std::vector<Bytes>{KDWColour(2, 0x03, 0x03)}));

    io.toUnit.clear();
    press(lcd, 1);
    lcd.SetOffColor(0x0C);  // only stored while on
    press(lcd, 0);
    EXPECT_EQ(valuesOf("lcd"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(io.toUnit, (std::vector<Bytes>{KDWColour(2, 0x30, 0x30), KDWColour(2, 0x0C, 0x0C)}));
}

TEST_F(ButtonControlsTest, TheColourRuleDependsOnGroupAndUnit) {
    struct Case {
        const char* what;
        ControlGroup group;
        bool kdw2;
        std::int32_t value;
        std::vector<ColourCall> atColourChange;  // SetOnColor(9), SetOffColor(2)
        std::vector<ColourCall> atDisplay;
    };
    const std::uint32_t mutes = Index(ControlGroup::Mutes);
    const std::uint32_t select = Index(ControlGroup::Select);
    const std::uint32_t ky = Index(ControlGroup::KyLCDButtons);
    // Reading the cases: a two-colour button sends both colours on every change, 7 being the off
    // colour it had before SetOffColor(2). A select button on a stand-alone KDW2 sends only its
    // current state's colour. A Ky LCD button that is off sends only its off colour, and it is the
    // only kind here that sends it again on Display.
    const Case cases[] = {
        {"two-colour button",
         ControlGroup::Mutes,
         false,
         0,
         {{mutes, 4, 9, 7}, {mutes, 4, 9, 2}},
         {}},
        {"select on the main unit",
         ControlGroup::Select,
         false,
         1,
         {{select, 4, 9, 7}, {select, 4, 9, 2}},
         {}},
        {"select on a stand-alone KDW2, on",
         ControlGroup::Select,
         true,
         1,
         {{select, 4, 9, 9}},
         {}},
        {"24-channel LCD button, off",
         ControlGroup::KyLCDButtons,
         false,
         0,
         {{ky, 4, 2, 2}},
         {{ky, 4, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set per case because the select rule depends on the KDW2 state.
        io.HandleChangeStandaloneKDW2State(c.kdw2);
        // A fresh button per case, so colours set in an earlier case do not carry over.
        VNL_Driver_MultiColorButtonControl button(VNL_DriverControl::kMultiColorButton, "b",
                                                  {.model = &model(),
                                                   .keyset = &keyset(),
                                                   .group = Index(c.group),
                                                   .index = 4,
                                                   .respondsToMIDI = true});
        button.SetValue(ControlAxis::First, c.value);
        colours.clear();
        button.SetOnColor(9);
        button.SetOffColor(2);
        EXPECT_EQ(colours, c.atColourChange);
        colours.clear();
        button.Display();
        EXPECT_EQ(colours, c.atDisplay);
    }
}

TEST_F(ButtonControlsTest, ActivationShowsAKDWButtonsStateBeforeItsAction) {
    io.HandleChangeStandaloneKDWState(true);
    auto& lcd = control<VNL_Driver_MultiColorButtonControl>(ControlGroup::KDWLCDButtons, 3, "lcd");
    lcd.SetOnColor(0x30);
    lcd.SetOffColor(0x03);
    io.toUnit.clear();
    // Set on first, so the activation shows the on colour.
    lcd.SetValue(ControlAxis::First, 1);
    lcd.Activate();
    // Once for the activation, once for the display that follows it.
    EXPECT_EQ(io.toUnit, (std::vector<Bytes>{KDWColour(3, 0x30, 0x30), KDWColour(3, 0x30, 0x30)}));
}

// --- Button groups of the 24-channel unit -----------------------------------

class ButtonGroupsTest : public ButtonControlsTest {
  protected:
    // three and five are initialised before this body runs, so they are fetched and given
    // recording actions before the group exists; the checks rely on the group update keeping those
    // same control objects.
    ButtonGroupsTest() {
        io.HandleChangeStandaloneKyState(true);
        // Members are stored as the buttons' numbers in text.
        vnl::plist::Array members{vnl::plist::Value(std::string("3")),
                                  vnl::plist::Value(std::string("5"))};
        vnl::plist::Dict group;
        group.set(vnl::common::VNL_Key_Group_Members, std::move(members));
        auto* layer =
            dynamic_cast<Tessel_DriverLayer*>(keyset().LayerAt(keyset().SelectedLayerIndex()));
        // One group whose members are buttons 3 and 5 of the selected layer.
        layer->UpdateTesselKyGroupsFromArchive(vnl::plist::Array{vnl::plist::Value(group)});
        // The group update keeps each member's latch as the application set it.
        three.SetLatched(true);
        five.SetLatched(true);
    }
    VNL_Driver_MultiColorButtonControl& three =
        control<VNL_Driver_MultiColorButtonControl>(ControlGroup::KyLCDButtons, 3, "3");
    VNL_Driver_MultiColorButtonControl& five =
        control<VNL_Driver_MultiColorButtonControl>(ControlGroup::KyLCDButtons, 5, "5");
};

TEST_F(ButtonGroupsTest, PressingAMemberReleasesThePreviousOneFirst) {
    // The layer's first group has index 0.
    ASSERT_EQ(three.GetButtonGroup(), 0);
    press(three, 1);
    // Latched, so this release leaves three on and adds no call.
    press(three, 0);
    io.toUnit.clear();
    press(five, 1);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].control, "3");
    EXPECT_EQ(calls[1].value, 0);
    // The member's action sees the message the unit sends for it released.
    std::uint8_t release[16];
    std::uint32_t length = sizeof release;
    // The expected release bytes come from the same constants the driver uses for incoming
    // messages, not from a literal.
    context.DriverConstants()->ControlAndGroupToIncomingMIDIMessage(
        Index(ControlGroup::KyLCDButtons), 3, 0, release, length);
    EXPECT_EQ(calls[1].message, Bytes(release, release + length));
    EXPECT_EQ(calls[2], (Call{"5", 1, {0x90, 0x01, 0x7F}}));
    EXPECT_EQ(three.Value(), 0);
    // Once the group has released three, the button keeps no message of its own.
    EXPECT_EQ(three.RawMessage(), nullptr);
    EXPECT_EQ(io.toUnit, (std::vector<Bytes>{KyColour(3, 7, 7), KyColour(5, 7, 7)}));

    // The selected member pressed again toggles off without touching the group.
    press(five, 1);
    EXPECT_EQ(valuesOf("5"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(valuesOf("3"), (std::vector<std::int32_t>{1, 0}));
}

TEST_F(ButtonGroupsTest, AMemberAlreadyOffIsNotReleasedAgain) {
    press(three, 1);
    press(three, 1);  // toggled off by hand; still the group's last selection
    io.toUnit.clear();
    press(five, 1);
    // three is not released a second time, and only five is redrawn.
    EXPECT_EQ(valuesOf("3"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(valuesOf("5"), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(io.toUnit, (std::vector<Bytes>{KyColour(5, 7, 7)}));
}

// --- Bank buttons -------------------------------------------------------------

class BankButtonsTest : public ButtonControlsTest {
  protected:
    // The three bank buttons sit at index 7 of three different groups; control() checks that each
    // one there is of the bank kind.
    Tessel_DriverBankRightControl& right =
        control<Tessel_DriverBankRightControl>(ControlGroup::Solos, 7, "right");
    Tessel_DriverBankLeftControl& left =
        control<Tessel_DriverBankLeftControl>(ControlGroup::Aux, 7, "left");
    Tessel_Driver_Bank_Enable_Control& enable =
        control<Tessel_Driver_Bank_Enable_Control>(ControlGroup::KDWLCDButtons, 7, "enable");
};

TEST_F(BankButtonsTest, BankButtonsSendBankNotesWhileBankEnableIsHeldInEmulation) {
    // Without emulation bank enable and the bank buttons are plain buttons.
    press(enable, 1);
    press(right, 1);
    press(right, 0);
    press(enable, 0);
    EXPECT_EQ(valuesOf("enable"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(valuesOf("right"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_TRUE(io.toHost.empty());

    calls.clear();
    keyset().SetEmulationMode(kEmulationA);
    press(enable, 1);
    // Holding bank enable in emulation opens bank mode, and none of the presses that follow reach
    // an action.
    EXPECT_TRUE(io.Banks().IsBankChangeEnabled());
    press(right, 1);
    press(right, 0);
    press(left, 1);
    EXPECT_TRUE(io.Banks().WasBankChangePerformed());
    press(left, 0);
    press(enable, 0);
    EXPECT_TRUE(calls.empty());
    // Each bank button's press and release go to the host as a note with velocity 0x7F and then 0:
    // 0x2F for right, 0x2E for left.
    EXPECT_EQ(io.toHost, (std::vector<Bytes>{{0x09, 0x90, 0x2F, 0x7F},
                                             {0x09, 0x90, 0x2F, 0x00},
                                             {0x09, 0x90, 0x2E, 0x7F},
                                             {0x09, 0x90, 0x2E, 0x00}}));
    // Releasing bank enable clears both the enabled and the performed state.
    EXPECT_FALSE(io.Banks().IsBankChangeEnabled());
    EXPECT_FALSE(io.Banks().WasBankChangePerformed());

    // Bank enable up again: plain buttons.
    press(left, 1);
    EXPECT_EQ(valuesOf("left"), (std::vector<std::int32_t>{1}));
}

TEST_F(BankButtonsTest, AReleaseGoesWhereItsPressWent) {
    keyset().SetEmulationMode(kEmulationA);
    // The press became a bank note; bank enable goes up before the release.
    press(enable, 1);
    press(right, 1);
    press(enable, 0);
    // The release follows its press into bank mode even though bank enable is already up.
    press(right, 0);
    EXPECT_TRUE(valuesOf("right").empty());
    EXPECT_EQ(io.toHost.back(), (Bytes{0x09, 0x90, 0x2F, 0x00}));
    // ... and the closing note does not spoil the next click of bank enable.
    press(enable, 1);
    advance(0.1);
    // 0.1 s is a short enough hold to count as a click, so enable's action runs with 1 and then 0.
    press(enable, 0);
    EXPECT_EQ(valuesOf("enable"), (std::vector<std::int32_t>{1, 0}));

    // The press ran the action; bank enable goes down before the release.
    io.toHost.clear();
    press(left, 1);
    press(enable, 1);
    // The release follows its press to the action even though bank enable is now down.
    press(left, 0);
    press(enable, 0);
    EXPECT_EQ(valuesOf("left"), (std::vector<std::int32_t>{1, 0}));
    EXPECT_TRUE(io.toHost.empty());
}

TEST_F(BankButtonsTest, OnlyAShortTapOfBankEnableWithoutBankNotesIsAClick) {
    keyset().SetEmulationMode(kEmulationA);
    struct Case {
        const char* what;
        double held;
        bool bankNote;
        std::vector<std::int32_t> actionValues;
    } cases[] = {
        {"tap", 0.2, false, {1, 0}},
        {"hold", 0.5, false, {}},
        {"tap with a bank note", 0.2, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        press(enable, 1);
        if (c.bankNote) {
            press(right, 1);
            press(right, 0);
        }
        // The manual clock moves only here, so bank enable is held for exactly c.held seconds.
        advance(c.held);
        press(enable, 0);
        EXPECT_EQ(valuesOf("enable"), c.actionValues);
    }
}

}  // namespace
