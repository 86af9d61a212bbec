/*
 * Checks that the product action factory turns an archived action dictionary into an action of the
 * expected reported type, or into none. Each table case is built by ActionDict and given an owner
 * from Owner, then passed to both the product factory and the framework factory so the two can be
 * compared. Other tests check that non-integer type or mode values give no action, that the
 * factory is the context's action creator only while a TesselIOProcessor exists, and that Execute
 * records the value it is given.
 */
#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"

#include <gtest/gtest.h>

#include <optional>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "platform/plist/Value.h"

namespace standard_actions_test {

namespace keys = vnl::common;
using vnl::plist::Dict;

// The mode key is written only when a mode is given, so a nullopt mode tests a missing key rather
// than a mode of zero.
Dict ActionDict(std::int64_t code, std::optional<std::int32_t> mode = std::nullopt) {
    Dict d;
    d.set(keys::VNL_Key_ActionType, code);
    if (mode) {
        d.set(keys::VNL_Key_BuiltInCommandMode, *mode);
    }
    return d;
}

// A control to own the action: the factories look at its group and type.
std::unique_ptr<VNL_DriverControl> Owner(std::uint32_t type, std::uint32_t group) {
    // Only the multi-colour type gets its own class; any other type number, kButton included,
    // builds a plain button control carrying that number.
    if (type == VNL_DriverControl::kMultiColorButton) {
        return std::make_unique<VNL_Driver_MultiColorButtonControl>(
            type, "b", ControlPlace{.group = group, .respondsToMIDI = true});
    }
    return std::make_unique<VNL_DriverButtonControl>(
        type, "b", ControlPlace{.group = group, .respondsToMIDI = true});
}

// One table row: the archived code and optional mode, the owner's type and group, and what each
// factory must produce from them.
struct Case {
    const char* what;
    std::int64_t code;
    std::optional<std::int32_t> mode;
    std::uint32_t ownerType;
    std::uint32_t ownerGroup;
    std::optional<std::uint32_t> product;    // reported type, or no action
    std::optional<std::uint32_t> framework;  // the framework factory alone
    // True when the product factory's action must be a VNL_DriverDisplayAction; the framework's
    // result is not checked for this.
    bool display;
};

constexpr std::uint32_t kButton = VNL_DriverControl::kButton;
constexpr std::uint32_t kMulti = VNL_DriverControl::kMultiColorButton;

// Some codes report a type other than the archived one. 0x101 with mode 0 or 2 reports 0x102, with
// mode 1 reports 0x108, and without a mode gives none; the framework accepts only mode 0. 0x201,
// 0x301, 0x401 and 0x501 all report 0x208. The 0x1007xx codes and 0x101100 exist only in the
// product factory, and 0x100000000 gives none from both.
const Case kCases[] = {
    {"built-in keystroke", 0x101, 0, kButton, 0, 0x102, 0x102, false},
    {"built-in procedure", 0x101, 1, kButton, 0, 0x108, std::nullopt, false},
    {"built-in other mode", 0x101, 2, kButton, 0, 0x102, std::nullopt, false},
    {"built-in without mode", 0x101, std::nullopt, kButton, 0, std::nullopt, std::nullopt, false},
    {"button key sequence", 0x102, {}, kButton, 0, 0x102, 0x102, false},
    {"R/B special", 0x105, {}, kButton, 9, 0x105, 0x105, false},
    {"LCD-button emulation", 0x106, {}, kMulti, 24, 0x106, 0x106, false},
    {"plain button emulation in group 24", 0x106, {}, kButton, 24, 0x106, 0x106, false},
    {"encoder procedure", 0x201, {}, kButton, 3, 0x208, 0x208, false},
    {"four-way procedure", 0x301, {}, kButton, 11, 0x208, 0x208, false},
    {"shuttle procedure", 0x401, {}, kButton, 1, 0x208, 0x208, false},
    {"four-way mouse", 0x303, {}, kButton, 11, 0x303, 0x303, false},
    {"jog built-in (the ring's procedures)", 0x501, {}, kButton, 1, 0x208, 0x208, false},
    {"jog emulation", 0x506, {}, kButton, 1, 0x206, 0x206, false},
    {"fader code 0x600", 0x600, {}, kButton, 21, std::nullopt, std::nullopt, false},
    {"fader emulation", 0x606, {}, kButton, 21, 0x606, 0x606, false},
    {"8-bit fader MIDI", 0x609, {}, kButton, 21, 0x609, 0x609, false},
    {"LCD text", 0x100001, {}, kButton, 0, 0x100001, 0x100001, true},
    {"display 0x100004", 0x100004, {}, kButton, 0, std::nullopt, std::nullopt, false},
    {"timecode emulation", 0x100203, {}, kButton, 1, 0x100003, 0x100003, true},
    {"observed timecode", 0x100208, {}, kButton, 1, 0x100208, 0x100208, true},
    {"hi-res button text", 0x100701, {}, kButton, 4, 0x100701, std::nullopt, true},
    {"hi-res ROM icon", 0x100707, {}, kButton, 4, 0x100707, std::nullopt, true},
    {"hi-res MIDI or emulation", 0x10070A, {}, kButton, 4, 0x10070A, std::nullopt, true},
    {"24-channel name line", 0x101100, {}, kButton, 3, 0x100006, std::nullopt, true},
    {"encoder names", 0x100002, {}, kButton, 0, 0x100002, 0x100002, true},
    {"button names", 0x100006, {}, kButton, 0, 0x100002, 0x100002, true},
    {"code beyond 32 bits", 0x100000000, {}, kButton, 0, std::nullopt, std::nullopt, false},
};

TEST(Tessel_DriverStandardActionsTest, TablesGiveTheReportedTypeOrNoAction) {
    Tessel_DriverStandardActions product;
    VNL_DriverStandardActions framework;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto owner = Owner(c.ownerType, c.ownerGroup);
        const Dict dictionary = ActionDict(c.code, c.mode);
        auto made = product.CreateActionFromArchive(dictionary, owner.get());
        // ASSERT stops the test at the first case whose presence is wrong, before *c.product is
        // read.
        ASSERT_EQ(made != nullptr, c.product.has_value());
        if (made) {
            EXPECT_EQ(made->ActionType(), *c.product);
            // The action keeps the owner pointer it was given.
            EXPECT_EQ(made->OwningControl(), owner.get());
            EXPECT_EQ(dynamic_cast<VNL_DriverDisplayAction*>(made.get()) != nullptr, c.display);
        }
        auto plain = framework.CreateActionFromArchive(dictionary, owner.get());
        ASSERT_EQ(plain != nullptr, c.framework.has_value());
        if (plain) {
            EXPECT_EQ(plain->ActionType(), *c.framework);
        }
    }
}

// A type stored as the text "0x102" is not parsed, an empty dictionary has no type, and a mode
// stored as text makes a 0x101 action unreadable; a null owner is accepted for these calls.
TEST(Tessel_DriverStandardActionsTest, UnreadableTypeGivesNoAction) {
    Tessel_DriverStandardActions product;
    Dict text;
    text.set(keys::VNL_Key_ActionType, "0x102");
    EXPECT_EQ(product.CreateActionFromArchive(text, nullptr), nullptr);
    EXPECT_EQ(product.CreateActionFromArchive(Dict{}, nullptr), nullptr);
    Dict badMode = ActionDict(0x101);
    badMode.set(keys::VNL_Key_BuiltInCommandMode, "1");
    EXPECT_EQ(product.CreateActionFromArchive(badMode, nullptr), nullptr);
}

// The context's creator is null before the processor exists and null again after it is destroyed,
// and while it lives it is the same object the processor's parts hold.
TEST(Tessel_DriverStandardActionsTest,
     TheProductFactoryIsTheContextsCreatorWhileItsProcessorLives) {
    DriverContext context;
    EXPECT_EQ(context.ActionCreator(), nullptr);
    {
        TesselIOProcessor processor(context, nullptr);
        EXPECT_NE(dynamic_cast<Tessel_DriverStandardActions*>(context.ActionCreator()), nullptr);
        EXPECT_EQ(context.ActionCreator(), processor.Parts().ActionCreator());
    }
    EXPECT_EQ(context.ActionCreator(), nullptr);
}

// Execute stores the given value, here -5 on the second axis, as LastValue. DeleteAction accepts a
// null pointer, and the local pointer is expected to be empty after it is moved in.
TEST(Tessel_DriverStandardActionsTest, ExecuteNotesTheValueAndDeleteOfNoneIsHarmless) {
    Tessel_DriverStandardActions product;
    auto action = product.CreateActionFromArchive(ActionDict(0x102), nullptr);
    ASSERT_NE(action, nullptr);
    action->Execute(ControlAxis::Second, -5, nullptr);
    EXPECT_EQ(action->LastValue(), -5);
    VNL_DriverAction::DeleteAction(nullptr);
    VNL_DriverAction::DeleteAction(std::move(action));
    EXPECT_EQ(action, nullptr);
}

}  // namespace standard_actions_test
