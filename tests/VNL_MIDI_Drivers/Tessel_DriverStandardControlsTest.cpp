/*
 * Checks which concrete class the product control factory builds from a type number and from an
 * archived dictionary, for both controls and displays, at each group and index in two tables. The
 * ModelBench fixture supplies controlFactory, and TypeOf maps each result to its dynamic type so
 * it can be compared with the table. Further tests check that the framework factory lacks the
 * product-only classes, that unreadable type keys give none without logging, and that the factory
 * is the context's control creator only while a TesselIOProcessor exists.
 */
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"

#include <typeindex>
#include <typeinfo>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankLeftControl.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankRightControl.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_Driver_Bank_Enable_Control.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverEncoderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverFaderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverJogControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverShuttleControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_JoystickControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/displays/Tessel_Driver_LCDButtonDisplayControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverTimecodeDisplayControl.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace {

namespace keys = vnl::common;
using vnl::plist::Dict;

// An archive with an integer type, the name "stored" and an empty user name; archive results are
// checked for that name.
Dict Stored(std::int64_t type) {
    Dict d;
    d.set(keys::VNL_Key_Type, type);
    d.set(keys::VNL_Key_Name, "stored");
    d.set(keys::VNL_Key_UserName, "");
    return d;
}

// One expected result: the type number and position requested, and the class that must be built,
// with typeid(void) meaning no object.
struct Placement {
    std::uint32_t type;
    std::uint32_t group;
    std::uint32_t index;
    std::type_index made;  // typeid(void): none
};

// Position decides some classes. Type 0 at (17, 7) becomes the bank-right control and at (18, 7)
// the bank-left one, but stays a plain button at (17, 6) and (23, 7). Type 9 at (23, 7) becomes
// the bank-enable control but stays multi-colour at (24, 7). Types 5, 6, 10 and 12 give no
// control.
const Placement kControls[] = {
    {0, 17, 6, typeid(VNL_DriverButtonControl)},
    {0, 17, 7, typeid(Tessel_DriverBankRightControl)},
    {0, 18, 7, typeid(Tessel_DriverBankLeftControl)},
    {0, 23, 7, typeid(VNL_DriverButtonControl)},
    {9, 23, 6, typeid(VNL_Driver_MultiColorButtonControl)},
    {9, 23, 7, typeid(Tessel_Driver_Bank_Enable_Control)},
    {9, 24, 7, typeid(VNL_Driver_MultiColorButtonControl)},
    {1, 3, 0, typeid(VNL_DriverEncoderControl)},
    {2, 11, 0, typeid(VNL_Driver4WayControl)},
    {3, 1, 6, typeid(VNL_DriverShuttleControl)},
    {4, 1, 5, typeid(VNL_DriverJogControl)},
    {7, 21, 0, typeid(VNL_DriverFaderControl)},
    {8, 0, 0, typeid(VNL_Driver_JoystickControl)},
    {5, 0, 0, typeid(void)},
    {6, 0, 0, typeid(void)},
    {10, 0, 0, typeid(void)},
    {12, 0, 0, typeid(void)},
};

// Types 5 and 11 both give an LCD display, 10 in group 4 gives the product's LCD-button display,
// and the control types 0 and 9 give no display.
const Placement kDisplays[] = {
    {5, 0, 0, typeid(VNL_DriverLCDDisplayControl)},
    {6, 1, 0, typeid(VNL_DriverTimecodeDisplayControl)},
    {10, 4, 0, typeid(Tessel_Driver_LCDButtonDisplayControl)},
    {11, 3, 0, typeid(VNL_DriverLCDDisplayControl)},
    {0, 0, 0, typeid(void)},
    {9, 0, 0, typeid(void)},
};

template <typename Made>
std::type_index TypeOf(const Made& made) {
    // A null result maps to typeid(void), so it matches the tables' marker for no object.
    return made ? std::type_index(typeid(*made)) : std::type_index(typeid(void));
}

using vnl::driver_tests::ModelBench;
using Tessel_DriverStandardControlsTest = ModelBench;

// Controls built from a type are asked to respond to MIDI. Archive placements omit respondsToMIDI,
// and the resulting controls are expected not to respond.
TEST_F(Tessel_DriverStandardControlsTest, ProductPlacesItsClassesByTypeAndPosition) {
    for (const Placement& p : kControls) {
        SCOPED_TRACE("type " + std::to_string(p.type) + " at (" + std::to_string(p.group) + ", " +
                     std::to_string(p.index) + ")");
        auto fromType = controlFactory.CreateControlFromType(
            p.type, "name", {.group = p.group, .index = p.index, .respondsToMIDI = true});
        EXPECT_EQ(TypeOf(fromType), p.made);
        // The capture starts after the type-based call, so only lines logged by the archive call
        // are checked.
        vnl::log::Capture log;
        auto fromArchive = controlFactory.CreateControlFromArchive(
            Stored(p.type), {.group = p.group, .index = p.index});
        EXPECT_EQ(TypeOf(fromArchive), p.made);
        if (fromArchive) {
            EXPECT_EQ(fromArchive->Name(), "stored");
            EXPECT_FALSE(fromArchive->RespondsToMIDI());
        } else {
            // An unknown integer type is expected to log this exact line, with two leading spaces.
            EXPECT_TRUE(log.contains("  VNL_DriverStandardControls unknown type " +
                                     std::to_string(p.type)));
        }
    }
    for (const Placement& p : kDisplays) {
        SCOPED_TRACE("display type " + std::to_string(p.type));
        EXPECT_EQ(TypeOf(controlFactory.CreateDisplayFromType(
                      p.type, "name", {.group = p.group, .index = p.index})),
                  p.made);
        auto fromArchive = controlFactory.CreateDisplayFromArchive(
            Stored(p.type), {.group = p.group, .index = p.index});
        EXPECT_EQ(TypeOf(fromArchive), p.made);
        // Displays restored from an archive respond to MIDI even though the placement does not ask
        // for it, unlike controls.
        if (fromArchive) {
            EXPECT_TRUE(fromArchive->RespondsToMIDI());
        }
    }
}

// The framework factory keeps type 0 at (17, 7) a plain button and has no class for display types
// 11 and 10.
TEST_F(Tessel_DriverStandardControlsTest, FrameworkFactoryLacksTheProductTypes) {
    VNL_DriverStandardControls framework;
    EXPECT_EQ(TypeOf(framework.CreateControlFromType(
                  0, "n", {.group = 17, .index = 7, .respondsToMIDI = true})),
              std::type_index(typeid(VNL_DriverButtonControl)));
    EXPECT_EQ(framework.CreateDisplayFromArchive(Stored(11), {.group = 3}), nullptr);
    EXPECT_EQ(framework.CreateDisplayFromType(10, "n", {.group = 4}), nullptr);
}

// A missing type key and a type stored as text both give none and log nothing, unlike an unknown
// integer type.
TEST_F(Tessel_DriverStandardControlsTest, UnreadableTypeGivesNoneWithoutALogLine) {
    Dict noType;
    noType.set(keys::VNL_Key_Name, "x");
    Dict textType = Stored(0);
    textType.set(keys::VNL_Key_Type, "0");
    vnl::log::Capture log;
    EXPECT_EQ(controlFactory.CreateControlFromArchive(noType, {.respondsToMIDI = true}), nullptr);
    EXPECT_EQ(controlFactory.CreateControlFromArchive(textType, {.respondsToMIDI = true}), nullptr);
    EXPECT_EQ(log.all(), "");
}

// The control creator follows the same lifetime as the action creator: it is set while the
// processor lives and cleared when the processor goes away.
TEST(Tessel_DriverStandardControlsContext,
     TheProductFactoryIsTheContextsCreatorWhileItsProcessorLives) {
    DriverContext context;
    EXPECT_EQ(context.ControlCreator(), nullptr);
    {
        TesselIOProcessor processor(context, nullptr);
        EXPECT_NE(dynamic_cast<Tessel_DriverStandardControls*>(context.ControlCreator()), nullptr);
        EXPECT_EQ(context.ControlCreator(), processor.Parts().ControlCreator());
    }
    EXPECT_EQ(context.ControlCreator(), nullptr);
}

}  // namespace
