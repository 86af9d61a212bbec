// LCD-button displays as the KDW2 window shows them: a built-in icon by its
// number, texts of one to four lines in the fixed-pitch face at the size for
// their line count, the native-MIDI/emulation label, and the background with
// no title for anything else; emulation changes rewrite only the labels in
// emulation mode.

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLayer.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/RadioController.h"
#include "app/windows/ButtonDisplayContent.h"
#include "app/windows/TesselKDWController.h"
#include "tests/app/windows/WindowsFixture.h"

namespace vnl::surface::test {
namespace {

namespace note = shell::notification;
using Lines = app::TesselHiResLCDButtonDisplayTextAction::Lines;
using Emulation = app::TesselButtonDisplayMidiEmulationAction;

constexpr std::int64_t kDisplays = 5;  // on-screen group of the KDW displays

// Starts the main window, waits until the controller reports it is awake, and then creates the
// KDW2 window whose radio buttons the tests read.
class ButtonDisplaysTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow();
        ASSERT_TRUE(shell::test::processUntil([&] { return controller->amIAwake(); }));
        kdw2 = TesselKDWController::create(*controller, TesselKDWController::kKDW2LayoutName);
        ASSERT_NE(kdw2, nullptr);
    }

    // Maps an on-screen index in the KDW display group to its data address and returns that
    // display in keyset 0, layer 0. The address is dereferenced without a check.
    app::VNLControl& display(std::int64_t onscreen) {
        const auto address = controller->constantServer().onscreenDisplayGroupToDataDisplayGroup(
            kDisplays, onscreen);
        return *controller->modelData()->keysetAtIndex(0)->layerAtIndex(0)->displayAt(
            address->group, address->index);
    }

    // Finds the radio button by its control index. If none matches, it throws, which fails the
    // test and names the missing index.
    ImageStateButton& button(std::int64_t onscreen) {
        for (const auto& found : kdw2->outlet<RadioController>("lcdRadioController")->buttons()) {
            if (found->controlIndex() == onscreen) {
                return *found;
            }
        }
        throw std::logic_error("no display button " + std::to_string(onscreen));
    }

    // Sends a selected-layer change so the window refreshes its displays from the model.
    void showLayer() { controller->notifyWithMessage(note::VNLSelectedLayerChange{}); }

    std::unique_ptr<TesselKDWController> kdw2;
};

// Each case sets a function on display 2 and checks the pictures, text and font. Icon numbers are
// zero-padded to two digits (7 gives 07). Font pixel size falls with the line count: one line
// gives 13, three give 9, four give 6, and the emulation label gets 11.
TEST_F(ButtonDisplaysTest, EachFunctionShowsItsIconOrText) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<app::VNLAction>(app::VNLControl*)> function;
        const char* image;
        const char* alternate;
        const char* title;
        int pixelSize;  // 0: not checked
    };
    const Case cases[] = {
        {"icon 7",
         [](app::VNLControl* c) {
             return std::make_unique<app::TesselLCDButtonDisplayIconAction>(c, 7);
         },
         "tessel_rom_icon_off_07", "tessel_rom_icon_on_07", "", 0},
        {"icon 12",
         [](app::VNLControl* c) {
             return std::make_unique<app::TesselLCDButtonDisplayIconAction>(c, 12);
         },
         "tessel_rom_icon_off_12", "tessel_rom_icon_on_12", "", 0},
        {"one line",
         [](app::VNLControl* c) {
             // Built from lines, one line gives no text; a stored keyset can
             // still carry a one-line text.
             auto oneLine =
                 std::make_unique<app::TesselHiResLCDButtonDisplayTextAction>(c, 1, Lines{});
             oneLine->setText("PLAY");
             return oneLine;
         },
         "LCD_Btn_BG_Off", "LCD_Btn_BG_On", "PLAY", 13},
        {"three lines",
         [](app::VNLControl* c) {
             return std::make_unique<app::TesselHiResLCDButtonDisplayTextAction>(
                 c, 3, Lines{"A", "B", "C"});
         },
         "LCD_Btn_BG_Off", "LCD_Btn_BG_On", "A\nB\nC", 9},
        {"four lines",
         [](app::VNLControl* c) {
             return std::make_unique<app::TesselHiResLCDButtonDisplayTextAction>(
                 c, 4, Lines{"1", "2", "3", "4"});
         },
         "LCD_Btn_BG_Off", "LCD_Btn_BG_On", "1\n2\n3\n4", 6},
        {"emulation label",
         [](app::VNLControl* c) { return std::make_unique<Emulation>(c, Emulation::kEmulate); },
         "LCD_Btn_BG_Off", "LCD_Btn_BG_On", nullptr, 11},
        {"plain LCD text",
         [](app::VNLControl* c) { return std::make_unique<app::VNLLCDDisplayTextAction>(c, "X"); },
         "LCD_Btn_BG_Off", "LCD_Btn_BG_On", "", 0},
    };
    for (const Case& c : cases) {
        // The same display is reused for every case, so each case replaces the previous case's
        // action.
        app::VNLControl& shown = display(2);
        shown.setAction(c.function(&shown));
        showLayer();
        const ImageStateButton& key = button(2);
        EXPECT_EQ(key.imageName(), c.image) << c.what;
        EXPECT_EQ(key.alternateImageName(), c.alternate) << c.what;
        // A null title means the expected text is whatever the action itself reports, with an
        // empty string if it reports none.
        const std::string expected = c.title ? c.title : shown.action()->text().value_or("");
        EXPECT_EQ(key.text().toStdString(), expected) << c.what;
        if (c.pixelSize) {
            EXPECT_EQ(key.font().pixelSize(), c.pixelSize) << c.what;
        }
    }
}

// Both labels are overwritten by hand first. After an emulation change, only the emulation-mode
// display is rewritten to its action's text, and the native-MIDI one keeps "old".
TEST_F(ButtonDisplaysTest, EmulationChangesRewriteOnlyLabelsInEmulationMode) {
    app::VNLControl& native = display(0);
    native.setAction(std::make_unique<Emulation>(&native, Emulation::kNativeMIDI));
    app::VNLControl& emulated = display(1);
    emulated.setAction(std::make_unique<Emulation>(&emulated, Emulation::kEmulate));
    showLayer();
    button(0).setText("old");
    button(1).setText("old");
    controller->notifyWithMessage(note::VNLEmulChg{});
    EXPECT_EQ(button(0).text(), "old");
    EXPECT_EQ(button(1).text().toStdString(), emulated.action()->text().value_or(""));
}

// Only display 3 is told of a remote change, passing index before group. It shows its two lines at
// size 11, while display 4 stays empty.
TEST_F(ButtonDisplaysTest, ARemoteEditRedrawsItsOwnDisplayOnly) {
    app::VNLControl& third = display(3);
    third.setAction(std::make_unique<app::TesselHiResLCDButtonDisplayTextAction>(
        &third, 2, Lines{"NEW", "TEXT"}));
    const auto address =
        controller->constantServer().onscreenDisplayGroupToDataDisplayGroup(kDisplays, 3);
    controller->notifyOfRemoteDisplayChange(address->index, address->group, true);
    EXPECT_EQ(button(3).text(), "NEW\nTEXT");
    EXPECT_EQ(button(3).font().pixelSize(), 11);
    EXPECT_EQ(button(4).text(), "");
}

}  // namespace
}  // namespace vnl::surface::test
