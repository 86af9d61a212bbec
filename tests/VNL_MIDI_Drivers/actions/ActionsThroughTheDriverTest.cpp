// Actions inside the running driver: the unit simulator presses a control,
// the product I/O processor decodes it and the control's action runs; what
// the action sends arrives at the simulator (the unit's lamps) and at a MIDI
// client of the driver's public source, byte for byte.

#include <gtest/gtest.h>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverMIDIAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverSpecialAction.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using common::ControlGroup;
using common::Index;
namespace keys = common;

class ActionsThroughTheDriverTest : public DriverBench {
  protected:
    void startDriver() {
        adopt(
            std::make_unique<ProductDriver>(host,
                                            std::make_unique<prefs::MemoryDomain>(
                                                "com.varnel.TesselQV", preferencesFor(sim.port())),
                                            nullptr));
        startIdentified();
    }

    // Gives a control of the selected keyset's layer an action, as an edit
    // from the configuration application would.
    void give(std::uint32_t group, std::uint32_t index, std::uint32_t layer,
              const plist::Dict& action) {
        onLoop([&] {
            VNL_IOProcessor* io = driver->IOProcessor();
            VNL_DriverControl* control = io->Model()->ControlAt(0, layer, group, index);
            ASSERT_NE(control, nullptr);
            control->SetAction(io->ActionCreator()->CreateActionFromArchive(action, control));
        });
    }

    // The unit's message for a control in a state: what it sends (press) and
    // what it takes (lamp).
    Bytes pressOf(std::uint32_t group, std::uint32_t index, std::int32_t value) {
        std::uint8_t flagged[64];
        std::uint32_t length = sizeof flagged;
        EXPECT_TRUE(
            constants.ControlAndGroupToIncomingMIDIMessage(group, index, value, flagged, length));
        // One message of three bytes behind its flag.
        EXPECT_EQ(length, 4u);
        return Bytes(flagged + 1, flagged + length);
    }
    Bytes lampOf(std::uint32_t group, std::uint32_t index, std::int32_t value) {
        std::uint8_t buffer[64];
        std::uint32_t length = sizeof buffer;
        constants.ControlAndGroupToOutgoingMIDIMessage(group, index, value, buffer, length, true);
        return Bytes(buffer, buffer + length);
    }

    // Every packet the public source delivered, in order.
    std::vector<Bytes> heardSoFar() {
        std::vector<Bytes> heard;
        for (const auto& delivery : deliveriesSoFar()) {
            heard.insert(heard.end(), delivery.begin(), delivery.end());
        }
        return heard;
    }

    Tessel_Driver_Constants constants;
};

TEST_F(ActionsThroughTheDriverTest, ALayerSelectorOnTheUnitSwitchesLayersAndLightsItsButton) {
    startDriver();
    const std::uint32_t m = Index(ControlGroup::MKeys);
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            plist::Dict selector;
            selector.set(keys::VNL_Key_ActionType, std::int64_t{0x105});
            selector.set(keys::VNL_Key_SpecialMode,
                         std::int64_t{VNL_DriverSpecialAction::kLayer1SelectorMode + 2 + i});
            give(m, i, layer, selector);
        }
    }
    sim.clearReceived();
    ASSERT_TRUE(sim.send(pressOf(m, 1, 1)));  // "Layer 4 Selector"
    ASSERT_TRUE(sim.waitForSequence(lampOf(m, 1, 1), 2s));
    ASSERT_TRUE(sim.waitForSequence(lampOf(m, 0, 0), 2s));
    EXPECT_EQ(onLoop([this] {
                  return driver->IOProcessor()->Model()->KeysetAt(0)->SelectedLayerIndex();
              }),
              3u);
}

TEST_F(ActionsThroughTheDriverTest, AMIDIActionReachesTheDriversPublicSource) {
    startDriver();
    listenToPublicSource();
    const std::uint32_t m = Index(ControlGroup::MKeys);
    plist::Dict midi;
    midi.set(keys::VNL_Key_ActionType, std::int64_t{0x104});
    midi.set(keys::VNL_Key_MIDIMode, std::int64_t{VNL_DriverMIDIAction::kCustomMode});
    midi.set(keys::VNL_Key_MIDIMessage, plist::Data{{0x90, 0x3C, 0xF1}});
    give(m, 4, 0, midi);
    ASSERT_TRUE(sim.send(pressOf(m, 4, 1)));
    ASSERT_TRUE(sim.send(pressOf(m, 4, 0)));
    ASSERT_TRUE(eventually([&] { return heardSoFar().size() >= 2; }));
    EXPECT_EQ(heardSoFar(), (std::vector<Bytes>{{0x90, 0x3C, 0x7F}, {0x90, 0x3C, 0x00}}));
}

}  // namespace
}  // namespace vnl::driver_tests
