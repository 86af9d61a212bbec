// The selection: picks on screen and touches on the unit move it, show it on
// the hardware ('VCtl' 0 for the old control before 1 for the new) and tell
// everybody through the notification centre.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLNotifications.h"
#include "platform/log/Log.h"
#include "tests/app/shell/ShellFixture.h"
#include "tests/support/ByteStrings.h"

namespace vnl::shell::test {
namespace {

using namespace std::chrono_literals;
using namespace common::message;
using test_support::ByteString;
using test_support::Concat;
using test_support::LittleEndian;

// Builds a kControlState payload of four little-endian 32-bit words: group, control, a zero word
// and the value. The value is cast to unsigned, so -1 would keep its bit pattern as 0xFFFFFFFF.
ByteString controlState(std::uint32_t group, std::uint32_t control, std::int32_t value) {
    return Concat({LittleEndian(group), LittleEndian(control), LittleEndian(0),
                   LittleEndian(static_cast<std::uint32_t>(value))});
}

class SelectionHubTest : public ShellFixture {
  protected:
    // The driver is opened and marked connected before start(), and the observers record each
    // notification's name and latest value and require the controller as poster. clear() then
    // drops the messages sent so far, so each test sees only its own.
    void SetUp() override {
        ASSERT_TRUE(driver.open());
        driver.setConnected(true);
        start();
        using namespace notification;
        notifications
            .addObservers<VNLSelectionChange, VNLRemoteSelectionChange, VNLSelectedGroupChange,
                          VNLSelectedLayerChange, VNLSelectedKeysetChange,
                          VNLDisplaySelectionChange, VNLRemoteLayerChange>(
                observations, [this](const auto& n, const void* poster) {
                    EXPECT_EQ(poster, controller.get());
                    posted.push_back(n.name);
                    last = n;
                });
        driver.clear();
    }

    // Injects a message as if the driver had received it from the editor client.
    bool pushFromDriver(std::uint32_t code, const ByteString& payload) {
        return driver.push(common::kEditorClientID, code, payload);
    }

    // The observations are kept for the fixture's whole life, because dropping them would
    // unregister the handlers.
    std::vector<NotificationCenter::Observation> observations;
    std::vector<std::string_view> posted;
    std::variant<std::monostate, notification::VNLSelectionChange,
                 notification::VNLRemoteSelectionChange, notification::VNLSelectedGroupChange,
                 notification::VNLSelectedLayerChange, notification::VNLSelectedKeysetChange,
                 notification::VNLDisplaySelectionChange, notification::VNLRemoteLayerChange>
        last;
};

// Selecting control 2 of group 0 first sends state 0 for the old control (0, 0), then state 1 for
// the new one, and posts one selection change naming M3.
TEST_F(SelectionHubTest, PickingAControlLightsItAfterDarkeningTheOldOne) {
    controller->handleVNLControl(2, 0);  // M3
    ASSERT_TRUE(driver.waitFor(kControlState, 2));
    EXPECT_EQ(driver.payloadsWithCode(kControlState),
              (std::vector<ByteString>{controlState(0, 0, 0), controlState(0, 2, 1)}));
    EXPECT_EQ(posted, (std::vector<std::string_view>{notification::VNLSelectionChange::name}));
    const auto* picked = std::get_if<notification::VNLSelectionChange>(&last);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->group, 0);
    EXPECT_EQ(picked->control, 2);
    EXPECT_EQ(picked->layer, 0);
    ASSERT_NE(picked->controlObject, nullptr);
    EXPECT_EQ(picked->controlObject->name(), "M3");
    EXPECT_EQ(window->selectionField()->text().toStdString(), "M3 in M");
}

// Picking control 0 of group 0 again does nothing. Picking 9 in a group of five buttons moves the
// screen selection to 9 but leaves the model at 0, with no post and no message.
TEST_F(SelectionHubTest, PickingTheSelectedControlOrOneWithoutDataChangesNothingOnTheUnit) {
    controller->handleVNLControl(0, 0);
    controller->handleVNLControl(9, 0);  // M has five buttons
    processFor(50ms);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(driver.payloadsWithCode(kControlState).empty());
    EXPECT_EQ(controller->selectedControl(), 9);
    EXPECT_EQ(controller->modelData()->selectedControlIndex(), 0);
}

// Picking the empty area of picture button 16 posts only a group change and sends nothing to the
// unit.
TEST_F(SelectionHubTest, APictureButtonsEmptyAreaPicksOnlyItsGroup) {
    controller->handleMultiStateVNLButton(16, 0);
    processFor(50ms);
    EXPECT_EQ(posted, (std::vector<std::string_view>{notification::VNLSelectedGroupChange::name}));
    EXPECT_EQ(controller->selectedGroup(), 16);
    EXPECT_TRUE(driver.payloadsWithCode(kControlState).empty());
}

TEST_F(SelectionHubTest, ChoosingALayerTellsTheDriverUnlessItIsTheCurrentOne) {
    // Layer 0 is already current, so nothing is posted.
    controller->handleVNLLayerSelector(0);
    EXPECT_TRUE(posted.empty());
    // Layer 3 sends kEditLayer 3 and posts three notifications in order; the field shows the layer
    // one-based, as Layer 4.
    controller->layerChangedInSummaryWindow(3);
    ASSERT_TRUE(driver.waitFor(kEditLayer));
    EXPECT_EQ(lastWord(kEditLayer), 3u);
    EXPECT_EQ(posted, (std::vector<std::string_view>{notification::VNLSelectionChange::name,
                                                     notification::VNLSelectedLayerChange::name,
                                                     notification::VNLRemoteLayerChange::name}));
    const auto* layer = std::get_if<notification::VNLRemoteLayerChange>(&last);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->layer, 3);
    EXPECT_EQ(window->layerField()->text(), "Layer 4");
}

// A touch on data group 8, control 3 darkens the old control and lights (8, 3). It selects screen
// group 12 while the model stays at data group 8, and it ends with a remote selection change
// marked for a visible editor update.
TEST_F(SelectionHubTest, AControlTouchedOnTheUnitIsSelectedAndLitInItsPlace) {
    ASSERT_TRUE(pushFromDriver(kControlState, controlState(8, 3, 1)));  // Right Page 4
    // Waits for the two messages the controller sends back to the unit.
    ASSERT_TRUE(processUntil([&] { return driver.count(kControlState) == 2; }));
    EXPECT_EQ(driver.payloadsWithCode(kControlState),
              (std::vector<ByteString>{controlState(0, 0, 0), controlState(8, 3, 1)}));
    EXPECT_EQ(controller->selectedGroup(), 12);
    EXPECT_EQ(controller->selectedControl(), 3);
    EXPECT_EQ(controller->modelData()->selectedGroupIndex(), 8);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), notification::VNLRemoteSelectionChange::name);
    const auto* touched = std::get_if<notification::VNLRemoteSelectionChange>(&last);
    ASSERT_NE(touched, nullptr);
    EXPECT_TRUE(touched->visibleEditorUpdate);
    ASSERT_NE(touched->controlObject, nullptr);
    EXPECT_EQ(touched->controlObject->name(), "Right Page 4");
}

// None of the four touches changes the selection or sends anything; the out-of-model ones are
// logged.
TEST_F(SelectionHubTest, ReleasesRepeatsAndControlsOutsideTheModelChangeNothing) {
    log::Capture log;
    ASSERT_TRUE(pushFromDriver(kControlState, controlState(8, 3, 0)));   // a release
    ASSERT_TRUE(pushFromDriver(kControlState, controlState(0, 0, 1)));   // the selected one
    ASSERT_TRUE(pushFromDriver(kControlState, controlState(31, 0, 1)));  // no data group 31
    ASSERT_TRUE(pushFromDriver(kControlState, controlState(0, 99, 1)));  // no M100
    ASSERT_TRUE(
        processUntil([&] { return log.contains("ignored a control touched on the unit ("); }));
    EXPECT_TRUE(log.contains("): not in the model"));
    // Waits a further 200 ms so that any late reaction would show up before the checks.
    processFor(200ms);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(driver.payloadsWithCode(kControlState).empty());
    EXPECT_EQ(controller->selectedGroup(), 0);
}

TEST_F(SelectionHubTest, TheDriversEditPositionSelectsKeysetLayerAndControl) {
    // The words give layer 1, data group 5 and control 2 after a leading 0. The controller selects
    // screen group 8, sends the keyset and layer back to the driver, and shows control 2 as F3.
    const ByteString position =
        Concat({LittleEndian(0), LittleEndian(1), LittleEndian(5), LittleEndian(2)});
    ASSERT_TRUE(pushFromDriver(kCurrentControl, position));
    ASSERT_TRUE(processUntil([&] { return controller->selectedLayer() == 1; }));
    EXPECT_EQ(controller->modelDataGroupIndex(), 5);
    EXPECT_EQ(controller->modelDataControlIndex(), 2);
    EXPECT_EQ(controller->selectedGroup(), 8);  // the F row
    EXPECT_TRUE(driver.waitFor(kEditKeyset));
    EXPECT_TRUE(driver.waitFor(kEditLayer));
    EXPECT_EQ(posted.back(), notification::VNLRemoteSelectionChange::name);
    EXPECT_EQ(window->selectionField()->text().toStdString(), "F3 in F");

    log::Capture log;
    // A position whose first word is 7 is logged and ignored, so the layer stays at 1.
    ASSERT_TRUE(pushFromDriver(kCurrentControl, Concat({LittleEndian(7), LittleEndian(0),
                                                        LittleEndian(0), LittleEndian(0)})));
    ASSERT_TRUE(processUntil([&] { return log.contains("the driver's edit position (7, 0)"); }));
    EXPECT_EQ(controller->selectedLayer(), 1);
}

// Picking display 1 of group 0 posts a display change that carries a control object; picking a
// control afterwards clears the display selection.
TEST_F(SelectionHubTest, ADisplayPickedExcludesTheControlSelection) {
    controller->handleDisplay(1, 0);
    EXPECT_TRUE(controller->displaySelected());
    EXPECT_EQ(posted,
              (std::vector<std::string_view>{notification::VNLDisplaySelectionChange::name}));
    const auto* shown = std::get_if<notification::VNLDisplaySelectionChange>(&last);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->controlObject, nullptr);
    std::int64_t display = -1, group = -1;
    controller->selectedDisplay(display, group);
    EXPECT_EQ(display, 1);
    EXPECT_EQ(group, 0);
    controller->handleVNLControl(1, 0);
    EXPECT_FALSE(controller->displaySelected());
}

}  // namespace
}  // namespace vnl::shell::test
