// The controller coming up: the stored model, the driver's edit position,
// and the installation check after the last of the four readiness events.

#include <QLabel>
#include <algorithm>
#include <array>
#include <functional>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselModelData.h"
#include "app/shell/VNLNotifications.h"
#include "platform/log/Log.h"
#include "tests/app/shell/ShellFixture.h"

namespace vnl::shell::test {
namespace {

using namespace common::message;

// Adds nothing to ShellFixture: each test builds the controller with makeController or start and
// reads its counters and fields.
class ControllerStartupTest : public ShellFixture {};

TEST_F(ControllerStartupTest, TheReadinessEventsInAnyOrderRunOneInstallationCheckAfterTheLast) {
    enum Event { Awake, WindowAwake, Launched, Key };
    // The order starts sorted ascending, so std::next_permutation walks all 4! = 24 orders before
    // it returns false and ends the loop.
    std::array<Event, 4> order{Awake, WindowAwake, Launched, Key};
    int orders = 0;
    do {
        // A new controller for each order, so installChecks starts from zero every time.
        makeController();
        // Indexed by the Event value, so fire[order[i]] runs the handler for the i-th event of
        // this order.
        const std::array<std::function<void()>, 4> fire{
            [&] { controller->awakeFromNib(); }, [&] { controller->windowIsAwake(); },
            [&] { controller->applicationDidFinishLaunching(); },
            [&] { controller->windowDidBecomeKey(window.get()); }};
        for (std::size_t i = 0; i < order.size(); ++i) {
            fire[order[i]]();
            // No check may run before the fourth event, and exactly one must run after it,
            // whichever event comes last.
            EXPECT_EQ(controller->installChecks, i + 1 == order.size() ? 1 : 0)
                << "order " << orders << ", after event " << i;
        }
        // Later key events of the main window change nothing.
        controller->windowDidBecomeKey(window.get());
        EXPECT_EQ(controller->installChecks, 1);
        // Both are dropped here, so the next makeController builds them from scratch.
        window.reset();
        controller.reset();
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);
}

// The three other events come first, so only the key event is missing; a key event from another
// widget must not count as the fourth.
TEST_F(ControllerStartupTest, OnlyTheMainWindowBecomingKeyCountsAsTheLastEvent) {
    makeController();
    controller->awakeFromNib();
    controller->windowIsAwake();
    controller->applicationDidFinishLaunching();
    QWidget other;
    controller->windowDidBecomeKey(&other);
    EXPECT_EQ(controller->installChecks, 0);
    controller->windowDidBecomeKey(window.get());
    EXPECT_EQ(controller->installChecks, 1);
}

TEST_F(ControllerStartupTest, WithoutAStoredModelAFreshOneIsMadeAndShown) {
    log::Capture log;
    start();
    ASSERT_NE(controller->tesselModel(), nullptr);
    // A fresh model holds exactly one keyset, and the name field must show that keyset's name, or
    // nothing when it has none.
    EXPECT_EQ(controller->modelData()->numberOfKeysets(), 1);
    EXPECT_TRUE(log.contains("starting with a fresh one"));
    EXPECT_EQ(window->keysetNameField()->text().toStdString(),
              controller->modelData()->keysetAtIndex(0)->name().value_or(""));
}

TEST_F(ControllerStartupTest, TheStoredModelAndTopLevelKeysAreLoaded) {
    app::TesselModelData stored;
    // The stored model holds the keyset it starts with plus "Editor", which is why two keysets are
    // expected after loading.
    stored.addKeysetWithName(std::string("Editor"), plist::fourCCFromString("Edtr"));
    plist::Dict archive;
    stored.writeTo(archive);
    plist::Dict values;
    values.set(common::VNL_Key_ModelData, archive);
    values.set(common::VNL_Key_IPAddress, plist::Value("127.0.0.1"));
    values.set(common::VNL_Key_EthernetPort, plist::Value(std::int64_t{5004}));
    values.set("VNLHardwareStyle", plist::Value(std::int64_t{1}));
    // Written before start, so the controller reads these values while it comes up.
    ASSERT_TRUE(defaults->setValues(values));

    start();
    EXPECT_EQ(controller->modelData()->numberOfKeysets(), 2);
    EXPECT_EQ(controller->ethernetPort(), 5004u);
    EXPECT_EQ(controller->tesselModel()->hardwareStyle(), 1);
}

TEST_F(ControllerStartupTest, TakesTheDriversEditPositionWhenItIsInTheModel) {
    ASSERT_TRUE(driver.open());
    // The fields are keyset, layer, data group and control, in the order the array in the next
    // test shows.
    driver.setPosition(vnl::test::FakeDriverPort::Position{0, 2, 11, 1});  // trackball 2
    start();
    EXPECT_EQ(controller->selectedLayer(), 2);
    EXPECT_EQ(controller->modelDataGroupIndex(), 11);
    EXPECT_EQ(controller->modelDataControlIndex(), 1);
    EXPECT_EQ(controller->selectedGroup(), 18);  // trackball 2's on-screen picture
    EXPECT_EQ(controller->modelData()->selectedLayerIndex(), 2);
    EXPECT_EQ(controller->modelData()->selectedControlIndex(), 1);
    EXPECT_TRUE(driver.waitFor(kPortConnect, 2));
}

TEST_F(ControllerStartupTest, AnEditPositionOutsideTheModelIsIgnoredAndLogged) {
    ASSERT_TRUE(driver.open());
    // Each entry has exactly one field beyond what the model holds and the rest at zero, so each
    // rule of the range check is tried on its own.
    const vnl::test::FakeDriverPort::Position outside[] = {
        {5, 0, 0, 0},   // no keyset 5
        {0, 4, 0, 0},   // no layer 4
        {0, 0, 31, 0},  // no data group 31
        {0, 0, 0, 5},   // M has five buttons
    };
    // Each pass has its own log capture and its own controller, so one pass's log line or
    // selection cannot satisfy the next.
    for (const auto& position : outside) {
        log::Capture log;
        driver.setPosition(position);
        start();
        // An ignored position leaves every selection at its start value of zero instead of taking
        // the fields that are still in range.
        EXPECT_EQ(controller->selectedKeyset(), 0);
        EXPECT_EQ(controller->selectedLayer(), 0);
        EXPECT_EQ(controller->modelDataGroupIndex(), 0);
        EXPECT_EQ(controller->modelDataControlIndex(), 0);
        EXPECT_TRUE(log.contains("ignored the driver's edit position"));
        window.reset();
        controller.reset();
    }
}

}  // namespace
}  // namespace vnl::shell::test
