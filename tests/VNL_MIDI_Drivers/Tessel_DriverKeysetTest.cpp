/*
 * Exercises Tessel_DriverKeyset on the ModelBench fixture. The fixture records outgoing messages
 * in io.sent and other side effects as strings in io.events, and runFor advances its timer. The
 * checks cover reading a stored keyset with defaults for missing keys, the rule that stored layers
 * count only when there are exactly four, and what Activate and Deactivate emit. They also cover
 * layer and bank selection, page and trackball state taken from host messages, and display texts
 * that the timer restores about one second after the last one.
 */
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"

#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"
#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/ModelTestBench.h"

namespace {

namespace keys = vnl::common;
namespace archive = vnl::driver_tests::archive;
using vnl::driver_tests::Bytes;
using vnl::plist::Array;
using vnl::plist::Dict;

// Builds the smallest stored keyset the tests need, always named "Keyset"; the bundle ID key is
// left out when bundleID is empty, so such keysets are read as having none.
Dict KeysetDict(const std::string& signature, const std::string& bundleID, std::int32_t mode) {
    Dict k;
    k.set(keys::VNL_Key_Name, "Keyset");
    k.set(keys::VNL_Key_Signature, signature);
    if (!bundleID.empty()) {
        k.set(keys::VNL_Key_AppBundleID, bundleID);
    }
    k.set(keys::VNL_Key_EmulationMode, mode);
    return k;
}

class Tessel_DriverKeysetTest : public vnl::driver_tests::ModelBench {
  protected:
    // Counts exact matches in io.events, for checks where one call may log several events.
    std::size_t countEvent(const std::string& event) const {
        return static_cast<std::size_t>(std::count(io.events.begin(), io.events.end(), event));
    }
    // Asks the constants for the bytes a trackball colour change is sent as, so they can be
    // counted in io.sent; length goes in as the buffer's capacity, and its value after the call
    // sets the message size.
    Bytes trackballColourMessage(std::uint32_t trackball, std::uint32_t bits) {
        std::uint8_t buffer[64];
        std::uint32_t length = sizeof buffer;
        constants.GetTrackballColorMessage(trackball, bits, buffer, length);
        return Bytes(buffer, buffer + length);
    }
};

TEST_F(Tessel_DriverKeysetTest, ReadsItsKeysAndLeavesMissingOnesAtTheirDefaults) {
    Dict stored = KeysetDict("PTul", "com.avid.ProTools", 3);
    stored.set(keys::VNL_Key_AppTargetID, "PT01");
    stored.set(keys::VNL_Key_OneTouchRecord, std::int32_t{1});
    stored.set(keys::VNL_Key_ConnectViaEthernet, std::int32_t{1});
    stored.set(keys::VNL_Key_EthernetPort, std::int32_t{4000});
    stored.set(keys::VNL_Key_ReverseRBButtons, std::int32_t{1});
    Tessel_DriverKeyset keyset(owner(), stored);
    EXPECT_EQ(keyset.Name(), "Keyset");
    EXPECT_EQ(keyset.Signature(), vnl::plist::fourCCFromString("PTul"));
    EXPECT_EQ(keyset.BundleID(), "com.avid.ProTools");
    EXPECT_EQ(keyset.TargetID(), vnl::plist::fourCCFromString("PT01"));
    EXPECT_EQ(keyset.EmulationMode(), 3u);
    EXPECT_TRUE(keyset.OneTouchRecord());
    EXPECT_TRUE(keyset.ConnectViaEthernet());
    EXPECT_EQ(keyset.EthernetPort(), 4000);
    EXPECT_TRUE(keyset.RandBButtonsAreReversed());
    EXPECT_FALSE(keyset.IsDefaultKeyset());

    Dict sparse;
    // A three-character signature is not read, so Signature() stays 0, while the absent target ID
    // gives kNoSignature; the layers still come out as four, indices 0 to 3.
    sparse.set(keys::VNL_Key_Signature, "abc");
    Tessel_DriverKeyset defaults(owner(), sparse);
    EXPECT_EQ(defaults.Name(), "");
    EXPECT_EQ(defaults.Signature(), 0u);
    EXPECT_EQ(defaults.TargetID(), VNL_DriverKeyset::kNoSignature);
    EXPECT_EQ(defaults.EmulationMode(), 0u);
    EXPECT_FALSE(defaults.ConnectViaEthernet());
    ASSERT_NE(defaults.LayerAt(3), nullptr);
    EXPECT_EQ(defaults.LayerAt(4), nullptr);

    Tessel_DriverKeyset fallback(owner());
    EXPECT_TRUE(fallback.IsDefaultKeyset());
    EXPECT_EQ(fallback.LayerCount(), 4u);
}

TEST_F(Tessel_DriverKeysetTest, ALayerListOfAnotherLengthGivesDefaultLayers) {
    Dict stored = KeysetDict("Edit", "", 0);
    Dict layer;
    layer.set(keys::VNL_Key_Groups, Array{Array{archive::ControlDict(0, "M1", "Mine", 0x102)}});
    stored.set(keys::VNL_Key_Layers, Array{layer, layer, layer});
    // Three stored layers are rejected as a whole: every layer comes from the defaults, so the
    // stored user name "Mine" is lost and layer 3 has no action, and the count mismatch is logged.
    vnl::log::Capture log;
    Tessel_DriverKeyset three(owner(), stored);
    EXPECT_EQ(three.ControlAt(0, 0, 0)->DisplayableName(), "");
    EXPECT_EQ(three.ControlAt(3, 0, 0)->Action(), nullptr);
    EXPECT_TRUE(log.contains("stores 3 layers, not 4"));

    stored.set(keys::VNL_Key_Layers, Array{layer, layer, layer, layer});
    // With exactly four stored layers the controls are read, keeping user name and action type,
    // and each control points back to its keyset and layer.
    Tessel_DriverKeyset four(owner(), stored);
    EXPECT_EQ(four.ControlAt(2, 0, 0)->DisplayableName(), "Mine");
    EXPECT_EQ(four.ControlAt(2, 0, 0)->Action()->ActionType(), 0x102u);
    EXPECT_EQ(four.ControlAt(2, 0, 0)->Keyset(), &four);
    EXPECT_EQ(four.ControlAt(2, 0, 0)->Layer(), four.LayerAt(2));
}

TEST_F(Tessel_DriverKeysetTest, ActivationSetsHUIModeForModeCOrProTools) {
    const struct {
        const char* signature;
        std::int32_t mode;
        const char* expected;
    } cases[] = {
        {"PTul", 0, "HUI on"},
        {"Appl", 3, "HUI on"},
        {"Appl", 1, "HUI off"},
        {"????", 0, "HUI off"},
    };
    // The first event after Activate is the HUI switch: PTul turns it on even in mode 0, mode 3
    // turns it on for another signature, and mode 1 or an unknown signature in mode 0 leaves it
    // off.
    for (const auto& c : cases) {
        Tessel_DriverKeyset keyset(owner(), KeysetDict(c.signature, "", c.mode));
        // Construction may emit events of its own, so the log is cleared to see only activation.
        io.events.clear();
        keyset.Activate();
        ASSERT_FALSE(io.events.empty());
        EXPECT_EQ(io.events.front(), c.expected) << c.signature << " mode " << c.mode;
        EXPECT_TRUE(keyset.IsActive());
        keyset.Deactivate();
        EXPECT_FALSE(keyset.IsActive());
    }
}

TEST_F(Tessel_DriverKeysetTest, FinalCutProXObservationFollowsActivation) {
    Tessel_DriverKeyset fcpx(owner(), KeysetDict("????", "com.apple.FinalCut", 0));
    // A second Activate on an active keyset starts no second observation; Deactivate stops it
    // once, and a later Activate starts it again, two in all.
    fcpx.Activate();
    fcpx.Activate();
    EXPECT_EQ(countEvent("observe FCPX"), 1u);
    fcpx.Deactivate();
    EXPECT_EQ(countEvent("stop observing"), 1u);
    fcpx.Activate();
    EXPECT_EQ(countEvent("observe FCPX"), 2u);

    // The bundle ID must match exactly: one that only starts with the same text neither starts nor
    // stops observation.
    Tessel_DriverKeyset other(owner(), KeysetDict("????", "com.apple.FinalCutApp", 0));
    other.Activate();
    other.Deactivate();
    EXPECT_EQ(countEvent("observe FCPX"), 2u);
    EXPECT_EQ(countEvent("stop observing"), 1u);
}

TEST_F(Tessel_DriverKeysetTest, ActivationShowsTheSelectedLayerAndTheTrackballs) {
    Tessel_DriverKeyset keyset(owner());
    // The three indices are layer 2, group 11, index 1; colour 2 set here is what selecting layer
    // 2 sends for trackball 1.
    auto* trackball = dynamic_cast<VNL_Driver4WayControl*>(keyset.ControlAt(2, 11, 1));
    ASSERT_NE(trackball, nullptr);
    trackball->SetColor(2, false);
    ASSERT_TRUE(keyset.SetSelectedLayerIndex(2));
    EXPECT_EQ(keyset.SelectedLayerIndex(), 2u);
    // Once by the layer refresh of group 11, once by the trackball refresh.
    EXPECT_EQ(countSent(trackballColourMessage(1, 2)), 2u);
    EXPECT_EQ(countSent(controlMessage(0, 4, 0)), 1u);

    vnl::log::Capture log;
    // Only layers 0 to 3 exist, so 4 is refused and logged, and the selection stays at 2.
    EXPECT_FALSE(keyset.SetSelectedLayerIndex(4));
    EXPECT_EQ(keyset.SelectedLayerIndex(), 2u);
    EXPECT_TRUE(log.contains("refused layer 4"));
}

TEST_F(Tessel_DriverKeysetTest, MainUnitPageReports) {
    Tessel_DriverKeyset keyset(owner());
    const std::uint8_t mfr = VNL_Driver_Constants::kManufacturerID;
    // Each step feeds one host message, then checks the page. In a 0xBF 0x12 control change, 0x23
    // gives page 3 and 0x20 gives 0, while 0x28 leaves the page as it was. A system-exclusive
    // message ending 0x25, 0x01 gives page 5, while one with 0x21, 0x02, a two-byte message and
    // controller 0x13 change nothing.
    const struct {
        Bytes message;
        std::uint32_t page;
    } steps[] = {
        {{0xBF, 0x12, 0x23}, 3},
        {{0xBF, 0x12, 0x28}, 3},
        {{0xF0, mfr, 0x25, 0x42, 0x25, 0x01, 0xF7}, 5},
        {{0xF0, mfr, 0x25, 0x42, 0x21, 0x02, 0xF7}, 5},
        {{0xBF, 0x12}, 5},
        {{0xBF, 0x13, 0x20}, 5},
        {{0xBF, 0x12, 0x20}, 0},
    };
    for (const auto& step : steps) {
        keyset.CheckForExternalMainUnitPageChange(step.message.data(),
                                                  static_cast<std::uint32_t>(step.message.size()));
        EXPECT_EQ(keyset.CurrentMainUnitPage(), step.page);
    }
}

TEST_F(Tessel_DriverKeysetTest, HostTrackballColourAndBrightnessAreTakenWithoutSending) {
    Tessel_DriverKeyset keyset(owner());
    auto* trackball = dynamic_cast<VNL_Driver4WayControl*>(keyset.ControlAt(11, 1));
    // Trackball 1 starts at colour 1.
    trackball->SetColor(1, false);
    const Bytes both = trackballColourMessage(1, 2);  // lamp a off, then lamp b on
    // The second eight bytes alone switch lamp b on, so colour 1 becomes 3; the first eight then
    // switch lamp a off, leaving 2.
    const Bytes lampB(both.begin() + 8, both.end());
    keyset.CheckForTrackballColorChange(lampB.data(), 8);
    EXPECT_EQ(trackball->GetColor(), 3u);
    const Bytes lampA(both.begin(), both.begin() + 8);
    keyset.CheckForTrackballColorChange(lampA.data(), 8);
    EXPECT_EQ(trackball->GetColor(), 2u);

    std::uint8_t brightness[64];
    std::uint32_t length = sizeof brightness;
    // length again goes in as capacity and comes back as the message size; the message sets the
    // brightness of trackball 2, group 11 index 2.
    constants.GetTrackballBrightnessMessage(2, 33, brightness, length);
    keyset.CheckForTrackballColorChange(brightness, length);
    EXPECT_EQ(dynamic_cast<VNL_Driver4WayControl*>(keyset.ControlAt(11, 2))->GetBrightness(), 33u);
    // Host changes update the model without echoing anything to the unit.
    EXPECT_TRUE(io.sent.empty());
}

TEST_F(Tessel_DriverKeysetTest, BankChangesMoveTheLightsAndRefuseBanksPastTheLast) {
    Tessel_DriverKeyset keyset(owner());
    // A bank change lights its button and clears the previous one: LCD-button bank 2 in group 25,
    // parameter bank 3 in group 26 with bank 1 cleared, and action bank 4 in group 27.
    ASSERT_TRUE(keyset.SetTesselKyBank(2));
    EXPECT_EQ(keyset.TesselKyBank(), 2u);
    EXPECT_EQ(keyset.ControlAt(25, 0)->Value(), 0);
    EXPECT_EQ(keyset.ControlAt(25, 2)->Value(), 1);
    ASSERT_TRUE(keyset.SetTesselKyParamBank(1));
    ASSERT_TRUE(keyset.SetTesselKyParamBank(3));
    EXPECT_EQ(keyset.ControlAt(26, 1)->Value(), 0);
    EXPECT_EQ(keyset.ControlAt(26, 3)->Value(), 1);
    ASSERT_TRUE(keyset.SetTesselKyActionBank(4));
    EXPECT_EQ(keyset.ControlAt(27, 4)->Value(), 1);

    vnl::log::Capture log;
    // Each of these is refused and logged, and the banks stay at 2, 3 and 4.
    EXPECT_FALSE(keyset.SetTesselKyBank(10));
    EXPECT_FALSE(keyset.SetTesselKyParamBank(8));
    EXPECT_FALSE(keyset.SetTesselKyActionBank(5));
    EXPECT_EQ(keyset.TesselKyBank(), 2u);
    EXPECT_EQ(keyset.TesselKyParamBank(), 3u);
    EXPECT_EQ(keyset.TesselKyActionBank(), 4u);
    EXPECT_TRUE(log.contains("refused LCD-button bank 10"));
    EXPECT_TRUE(log.contains("refused parameter bank 8"));
    EXPECT_TRUE(log.contains("refused action bank 5"));
}

TEST_F(Tessel_DriverKeysetTest, TrackballSensitivityShowsForASecondThenTheLineComesBack) {
    Tessel_DriverKeyset keyset(owner());
    const std::size_t clients = timer.ClientCount();
    // The value is stored, the text is sent once on display 2, and the keyset joins the timer as
    // one more client; "Trackball Sens:   8.0" is 21 characters, padded with three spaces to 24.
    keyset.SetTrackballSensitivity(8.0f, 2);
    EXPECT_FLOAT_EQ(keyset.GetTrackballSensitivity(), 8.0f);
    ASSERT_EQ(io.sent.size(), 1u);
    const std::string shortLabel = "Trackball Sens:   8.0" + std::string(3, ' ');
    EXPECT_EQ(io.sent[0], displayMessage(0, 2, shortLabel));
    EXPECT_EQ(timer.ClientCount(), clients + 1);

    keyset.SetTrackballSensitivity(150.0f, 0);
    ASSERT_EQ(io.sent.size(), 2u);
    // The long label, 28 characters, is padded with 12 spaces to 40 for display 0.
    const std::string longLabel = "Trackball Sensitivity: 150.0";
    EXPECT_EQ(io.sent[1],
              displayMessage(0, 0, longLabel + std::string(40 - longLabel.size(), ' ')));
    keyset.DisplayAt(0, 0)->Display();  // held while the text shows
    EXPECT_EQ(io.sent.size(), 2u);

    // Nothing is restored at 0.9 seconds; by 1.2 one message blanks display 0 with 40 spaces and
    // the timer client is gone.
    runFor(0.9);
    EXPECT_EQ(io.sent.size(), 2u);
    runFor(0.3);
    ASSERT_EQ(io.sent.size(), 3u);
    EXPECT_EQ(io.sent[2], displayMessage(0, 0, std::string(40, ' ')));
    EXPECT_EQ(timer.ClientCount(), clients);
}

TEST_F(Tessel_DriverKeysetTest, RepeatedOverridesRestoreOnceASecondAfterTheLast) {
    Tessel_DriverKeyset keyset(owner());
    // Each override sends once, half a second apart; the restore waits a second after the last, so
    // 0.5 plus 0.4 seconds is too early, 1.1 restores once, and nothing follows in two more
    // seconds.
    for (int i = 0; i < 3; ++i) {
        keyset.OverrideDisplayWithText(3, "Text " + std::to_string(i));
        runFor(0.5);
    }
    EXPECT_EQ(io.sent.size(), 3u);
    runFor(0.4);
    EXPECT_EQ(io.sent.size(), 3u);
    runFor(0.2);
    EXPECT_EQ(io.sent.size(), 4u);
    runFor(2.0);
    EXPECT_EQ(io.sent.size(), 4u);

    // A keyset destroyed while a text shows leaves the timer.
    const std::size_t clients = timer.ClientCount();
    auto passing = std::make_unique<Tessel_DriverKeyset>(owner());
    passing->OverrideDisplayWithText(0, "Bye");
    EXPECT_EQ(timer.ClientCount(), clients + 1);
    passing.reset();
    EXPECT_EQ(timer.ClientCount(), clients);
    // The timer then runs past the one-second restore with the keyset gone.
    runFor(1.5);
}

TEST_F(Tessel_DriverKeysetTest, EthernetPortMinusOneTurnsTheRelayOffAndKeepsThePort) {
    Tessel_DriverKeyset keyset(owner());
    // A real port turns the Ethernet relay on; -1 turns it off but keeps 5004 as the port.
    keyset.SetEthernetPort(5004);
    EXPECT_TRUE(keyset.ConnectViaEthernet());
    keyset.SetEthernetPort(-1);
    EXPECT_FALSE(keyset.ConnectViaEthernet());
    EXPECT_EQ(keyset.EthernetPort(), 5004);
}

}  // namespace
