// The expansion units' windows as a person sees them, silver above dark: the
// expander at bank 2 with Mute 3 lit; the KDW2 with its eight LCD keys in
// eight colours, texts of one to four lines and a built-in icon; the
// 24-channel unit at bank 3 with a three-member group, a picked selector,
// parameter bank 2 marked and both name lines lit; and the copy sheet on its own.

#include "app/model/TesselHiResLCDButtonDisplayTextAction.h"
#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/BankSelectMatrix.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/windows/ButtonCopySheet.h"
#include "app/windows/TesselExpanderController.h"
#include "app/windows/TesselKDWController.h"
#include "app/windows/TesselKyController.h"
#include "tests/app/surface/kit/ScreenReference.h"
#include "tests/app/windows/WindowsFixture.h"

namespace vnl::surface::test {
namespace {

using Lines = app::TesselHiResLCDButtonDisplayTextAction::Lines;

// Each test starts the main window and waits until the controller reports it is awake, so the
// windows made later find a running controller and model.
class UnitWindowsScreenshotTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow();
        ASSERT_TRUE(shell::test::processUntil([&] { return controller->amIAwake(); }));
    }

    // The style is set on both the model and the controller's graphics, and then pending events
    // are processed so the window repaints in that finish before it is grabbed; grabbing without
    // that step can capture the previous finish.
    QImage grabIn(QWidget& window, std::int64_t style) {
        controller->tesselModel()->setHardwareStyle(style);
        controller->setHardwareGraphics(style);
        QCoreApplication::processEvents();
        return window.grab().toImage();
    }

    // Silver is grabbed before dark and the two images are stacked into one, so a single reference
    // image covers both finishes; an empty difference string means a match, and any other string
    // is printed as the failure message.
    void expectLooksLike(QWidget& window, const std::string& reference) {
        const QImage silver = grabIn(window, app::TesselModelData::kSilverFinish);
        const QImage dark = grabIn(window, app::TesselModelData::kDarkFinish);
        const std::string difference =
            differenceFromReference(stacked(silver, dark), reference, Tolerance::Text);
        EXPECT_TRUE(difference.empty()) << difference;
    }

    // The tests put colours, names and display actions on this layer (first keyset, first layer)
    // before creating the windows that show it.
    app::VNLLayer& layer() { return *controller->modelData()->keysetAtIndex(0)->layerAtIndex(0); }

    // The group is an on-screen group, looked up in the owner's picture window through the
    // fixture.
    CellMatrix& matrixIn(UnitWindowOwner& owner, std::int64_t group) {
        return WindowsFixture::matrixIn(*owner.pictureWindow(), group);
    }
};

TEST_F(UnitWindowsScreenshotTest, ExpanderAtBank2) {
    auto expander = TesselExpanderController::create(*controller);
    QTest::mouseClick(expander->outlet<BankSelectMatrix>("bankSelectorMatrix")->cellWithTag(2),
                      Qt::LeftButton);
    // Group 23 holds the Mute keys, and the bank is chosen first, so cell 2 here is Mute 3 of bank
    // 2.
    QTest::mouseClick(matrixIn(*expander, 23).cellWithTag(2), Qt::LeftButton);
    expectLooksLike(*expander->pictureWindow(), "expander-bank-2");
}

TEST_F(UnitWindowsScreenshotTest, Kdw2WithColoursTextsAndAnIcon) {
    constexpr std::int64_t kKeysData = 23;
    // Eight colour codes, one per key; the same code is set as the on and the off colour, so each
    // key shows its colour whether or not it is lit.
    constexpr std::int64_t kColors[] = {0x30, 0x0C, 0x03, 0x3C, 0x0F, 0x33, 0x3F, 0x24};
    for (std::int64_t i = 0; i < 8; ++i) {
        auto& key =
            dynamic_cast<app::VNLMultiColorButtonControl&>(*layer().controlAt(kKeysData, i));
        key.setOnColor(kColors[i]);
        key.setOffColor(kColors[i]);
    }
    const Lines texts[] = {{"PLAY"}, {"REC", "ARM"}, {"A", "B", "C"}, {"1", "2", "3", "4"}};
    // Five displays: indices 0 to 3 get text actions of i+1 lines taken from texts[i] (one to four
    // lines), and index 4 gets built-in icon 7; each on-screen address (group 5, index i) is
    // turned into a data display address by the constant server.
    for (std::int64_t i = 0; i < 5; ++i) {
        const auto address =
            controller->constantServer().onscreenDisplayGroupToDataDisplayGroup(5, i);
        app::VNLControl* display = layer().displayAt(address->group, address->index);
        if (i < 4) {
            auto text = std::make_unique<app::TesselHiResLCDButtonDisplayTextAction>(
                display, static_cast<std::uint32_t>(i + 1), texts[i]);
            if (i == 0) {
                text->setText("PLAY");  // one line has a text only as stored
            }
            display->setAction(std::move(text));
        } else {
            display->setAction(std::make_unique<app::TesselLCDButtonDisplayIconAction>(display, 7));
        }
    }
    // The layer-change notification is posted after the window exists, so the new window sees the
    // layer and the keys and displays set above.
    auto kdw2 = TesselKDWController::create(*controller, TesselKDWController::kKDW2LayoutName);
    controller->notifyWithMessage(shell::notification::VNLSelectedLayerChange{});
    expectLooksLike(*kdw2->pictureWindow(), "kdw2-colours-texts");
}

TEST_F(UnitWindowsScreenshotTest, TesselKyAtBank3WithAGroup) {
    auto& model = *controller->tesselModel();
    // Each create must succeed; the picture needs all three groups to exist.
    for (const char* name : {"A", "B", "C"}) {
        ASSERT_TRUE(model.selectedTesselLayer()->buttonGroups().create(name));
    }
    // These three buttons form the three-member group shown in the window.
    for (const std::int64_t member : {73, 74, 75}) {
        model.selectedTesselLayer()->buttonGroups().addButton(member, 2);
    }
    // The first name line names parameter bank 2's controls, the second the
    // function and parameter picked.
    constexpr std::int64_t kNameLinesData = 3;
    constexpr std::int64_t kParamsData = 27;
    // Controls 10 and 11 of the parameter group carry the names that the first name line shows
    // once parameter bank 2 is picked.
    layer().controlAt(kParamsData, 10)->setUserName("Gain");
    layer().controlAt(kParamsData, 11)->setUserName("Frequency");
    // Mode 0 and mode 1 give one name action to each of the two name lines.
    for (std::int64_t mode = 0; mode < 2; ++mode) {
        app::VNLControl* line = layer().displayAt(kNameLinesData, mode);
        line->setAction(
            std::make_unique<app::VNLLanternTesselKyLCDDisplayButtonNameAction>(line, mode));
    }
    auto ky = TesselKyController::create(*controller);
    controller->notifyWithMessage(shell::notification::VNLSelectedLayerChange{});
    // The clicks run in order: bank 3, then the left function button with tag 2, then the selector
    // tagged 10, so the picture shows all three states together.
    QTest::mouseClick(ky->outlet<BankSelectMatrix>("bankSelectorMatrix")->cellWithTag(3),
                      Qt::LeftButton);
    QTest::mouseClick(matrixIn(*ky, TesselKyController::kFButtonsLeft).cellWithTag(2),
                      Qt::LeftButton);
    for (SurfaceView* view : ky->pictureWindow()->views()) {
        auto* selector = dynamic_cast<GroupSelectorButton*>(view);
        if (selector && selector->tag() == 10) {
            QTest::mouseClick(selector, Qt::LeftButton);
        }
    }
    expectLooksLike(*ky->pictureWindow(), "tesselky-bank-3");
}

TEST_F(UnitWindowsScreenshotTest, CopySheet) {
    auto ky = TesselKyController::create(*controller);
    ky->setBank(4);
    // The copy sheet is opened on a window with bank 4 set and item 0 picked, and it is grabbed on
    // its own rather than stacked by finish.
    ky->pick(0, true);
    ky->showCopyButtonsSheet();
    ButtonCopySheet& sheet = *ky->buttonCopySheet();
    QCoreApplication::processEvents();
    const std::string difference =
        differenceFromReference(sheet.grab().toImage(), "copy-sheet", Tolerance::Text);
    EXPECT_TRUE(difference.empty()) << difference;
    // The sheet is ended as cancelled so it does not stay open after the test.
    sheet.end(Sheet::kCancelled);
}

}  // namespace
}  // namespace vnl::surface::test
