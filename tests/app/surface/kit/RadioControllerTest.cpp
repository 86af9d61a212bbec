// Single buttons and their radio controller: tags that pack group and
// control, which buttons the value switches, what the delegate hears, and
// buttons following selections; group selectors and their guarded colours.

#include <QTest>

#include "app/surface/kit/GroupSelectorButton.h"
#include "app/surface/kit/QtOwnership.h"
#include "app/surface/kit/RadioController.h"
#include "tests/app/surface/kit/SurfaceTestSupport.h"

namespace vnl::surface {
namespace {

// Each button is parented to window and registered with the same controller. The delegate appends
// every value it hears to told.
class RadioControllerTest : public ::testing::Test {
  protected:
    test::SurfaceFixture fixture;
    QWidget window;
    RadioController controller;
    std::vector<std::int64_t> told;

    // adoptChild gives the window ownership, so the returned reference stays valid as long as the
    // fixture. Unmanaged buttons are still registered.
    ImageStateButton& button(std::int64_t tag, bool managed = true) {
        auto* made =
            adoptChild(&window, std::make_unique<ImageStateButton>(fixture.resources.images()));
        made->setTag(tag);
        made->setManaged(managed);
        made->resize(36, 22);
        made->setImage("rect_btn_off");
        made->setAlternateImage("rect_btn_on");
        controller.addButton(*made);
        return *made;
    }

    void SetUp() override {
        controller.setDelegate(
            [this](RadioController&, std::int64_t value) { told.push_back(value); });
    }
};

// Worked example: for 0x1A05, the high byte 0x1A gives group 26 and the low byte 5 gives control
// 5.
TEST_F(RadioControllerTest, TagPacksGroupAndControl) {
    ImageStateButton& b = button(0x1A05);
    EXPECT_EQ(b.groupID(), 26);
    EXPECT_EQ(b.controlIndex(), 5);
    EXPECT_TRUE(b.matchesGroup(26, 5));
    EXPECT_FALSE(b.matchesGroup(26, 4));
}

// Four buttons, the last one unmanaged. The initial value lights b but does not tell the delegate,
// since told holds only the first press after the next step.
TEST_F(RadioControllerTest, ValueSwitchesManagedButtonsOnly) {
    ImageStateButton& a = button(0x0808);
    ImageStateButton& b = button(0x0B04);
    ImageStateButton& c = button(0x0100);
    ImageStateButton& lcd = button(0x2700, false);
    controller.setInitialValue(0x0B04);
    EXPECT_FALSE(a.state());
    EXPECT_TRUE(b.state());

    struct Step {
        const char* what;
        std::function<void()> act;
        std::int64_t value;
        std::vector<bool> states;  // a, b, c, lcd
        std::vector<std::int64_t> told;
    };
    // The steps run in order, and each starts from the states left by the one before. The told
    // vector grows across steps and is never cleared.
    const Step steps[] = {
        {"press a: b goes off, a on, delegate told",
         [&] { QTest::mouseClick(&a, Qt::LeftButton); },
         0x0808,
         {true, false, false, false},
         {0x0808}},
        {"press a again: value unchanged, delegate still told",
         [&] { QTest::mouseClick(&a, Qt::LeftButton); },
         0x0808,
         {true, false, false, false},
         {0x0808, 0x0808}},
        {"c lit by the platform, then setValue b: only a goes off",
         [&] {
             // setValue turns off only the button of the previous value, a. The c button, lit
             // directly, stays on, and the delegate is not told.
             c.setState(true);
             controller.setValue(0x0B04);
         },
         0x0B04,
         {false, true, true, false},
         {0x0808, 0x0808}},
        {"an unmanaged button pressed is lit but not switched later",
         [&] {
             // The unmanaged button lights and tells the delegate 0x2700 when pressed. The next
             // setValue switches b off and a on but leaves lcd and c lit.
             QTest::mouseClick(&lcd, Qt::LeftButton);
             controller.setValue(0x0808);
         },
         0x0808,
         {true, false, true, true},
         {0x0808, 0x0808, 0x2700}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(controller.value(), step.value) << step.what;
        EXPECT_EQ((std::vector<bool>{a.state(), b.state(), c.state(), lcd.state()}), step.states)
            << step.what;
        EXPECT_EQ(told, step.told) << step.what;
    }
}

// awakeFromLayout selects value 0: the button tagged 0 is lit and shows its alternate image, and
// the lit button tagged 0x0808 is turned off.
TEST_F(RadioControllerTest, SetUpStartsAtValueZero) {
    ImageStateButton& zero = button(0);
    ImageStateButton& other = button(0x0808);
    other.setState(true);
    controller.awakeFromLayout();
    EXPECT_TRUE(zero.state());
    EXPECT_FALSE(other.state());
    EXPECT_EQ(zero.shownImageName(), "rect_btn_on");
}

// The button turns on only when both group and control match its tag; a match on either alone
// turns it off.
TEST_F(RadioControllerTest, ButtonFollowsSelections) {
    ImageStateButton& b = button(0x1A05);
    b.followSelection(26, 5);
    EXPECT_TRUE(b.state());
    b.followSelection(26, 6);
    EXPECT_FALSE(b.state());
    b.followSelection(3, 5);
    EXPECT_FALSE(b.state());
}

// Slots 0 to 7 show on_1 to on_8. Slot 8, a negative slot and no slot all show the off image, and
// each name must exist in the image store.
TEST_F(RadioControllerTest, GroupSelectorShowsItsSlotAndGuardsStoredOnes) {
    GroupSelectorButton selector(fixture.resources.images());
    const std::pair<std::optional<std::int64_t>, std::string> cases[] = {
        {0, "group_selector_on_1.png"},
        {7, "group_selector_on_8.png"},
        {8, "group_selector_off.png"},
        {-1, "group_selector_off.png"},
        {std::nullopt, "group_selector_off.png"},
    };
    for (const auto& [slot, name] : cases) {
        selector.showColorSlot(slot);
        EXPECT_EQ(selector.imageName(), name);
        EXPECT_TRUE(fixture.resources.images().contains(name)) << name;
    }
}

}  // namespace
}  // namespace vnl::surface
