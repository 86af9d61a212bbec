// The main window as a person sees it, in three states, each silver above
// dark: at start (M1 lit); after the ring of trackball 2 was touched on the
// unit, with red as that trackball's on colour and "HELLO" on the right LCD's
// first line; and with the timecode display selected (its outline only).

#include <QPainter>

#include "VNLCommon/MessageCodes.h"

#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLayer.h"
#include "app/surface/kit/DisplayView.h"
#include "tests/app/surface/kit/ScreenReference.h"
#include "tests/app/windows/WindowsFixture.h"
#include "tests/support/ByteStrings.h"

namespace vnl::surface::test {
namespace {

using shell::test::processUntil;
using test_support::Concat;
using test_support::LittleEndian;

class MainWindowScreenshotTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow();
        ASSERT_TRUE(processUntil([&] { return controller->amIAwake(); }));
    }

    QImage grabIn(std::int64_t style) {
        controller->tesselModel()->setHardwareStyle(style);
        controller->setHardwareGraphics(style);
        QCoreApplication::processEvents();
        return main->window()->grab().toImage();
    }

    void expectLooksLike(const std::string& reference) {
        const QImage silver = grabIn(app::TesselModelData::kSilverFinish);
        const QImage dark = grabIn(app::TesselModelData::kDarkFinish);
        const std::string difference =
            differenceFromReference(stacked(silver, dark), reference, Tolerance::Text);
        EXPECT_TRUE(difference.empty()) << difference;
    }
};

TEST_F(MainWindowScreenshotTest, AtStart) {
    expectLooksLike("main-window-start");
}

TEST_F(MainWindowScreenshotTest, RedRingTouchedAndUserText) {
    app::VNLLayer& layer = *controller->modelData()->keysetAtIndex(0)->layerAtIndex(0);
    dynamic_cast<app::VNL4WayControl&>(*layer.controlAt(11, 1)).setOnColor(3);
    controller->notifyOfControlOnColorChange(3, 18, 1);
    app::VNLControl* line = layer.displayAt(0, 0);
    line->setAction(std::make_unique<app::VNLLCDDisplayTextAction>(line, "HELLO"));
    controller->notifyOfRemoteDisplayChange(0, 0, true);
    ASSERT_TRUE(
        driver.push(common::kEditorClientID, common::message::kControlState,
                    Concat({LittleEndian(12), LittleEndian(1), LittleEndian(0), LittleEndian(1)})));
    ASSERT_TRUE(processUntil([&] { return controller->selectedGroup() == 18; }));
    expectLooksLike("main-window-red-ring");
}

TEST_F(MainWindowScreenshotTest, TimecodeSelected) {
    QTest::mouseClick(&outlet<DisplayView>("timecode"), Qt::LeftButton);
    ASSERT_TRUE(controller->displaySelected());
    expectLooksLike("main-window-timecode");
}

}  // namespace
}  // namespace vnl::surface::test
