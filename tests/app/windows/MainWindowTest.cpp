// The main window in the running application: clicks on each kind of control
// select its data address and light it on the unit ('VCtl' 0 for the old
// control first); selections made elsewhere light the right cell, part or
// ring; display lines show and follow their texts; the finish reaches every
// picture that has both; the layer buttons, keyset name and lock button work
// with the controller.

#include <QMenu>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLayer.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/DisplayView.h"
#include "app/surface/kit/ImageStateButton.h"
#include "app/surface/kit/PictureButton.h"
#include "app/surface/kit/PictureView.h"
#include "app/surface/kit/RadioController.h"
#include "tests/app/windows/WindowsFixture.h"
#include "tests/support/ByteStrings.h"

namespace vnl::surface::test {
namespace {

using namespace std::chrono_literals;
using common::message::kControlState;
using common::message::kCurrentControl;
using common::message::kEditLayer;
using shell::test::processUntil;
using test_support::ByteString;
using test_support::Concat;
using test_support::LittleEndian;

namespace note = shell::notification;

// Builds a kControlState payload of four little-endian words: group, control, a zero word and the
// value. A negative value travels as its two's complement after the cast, so -1 becomes
// 0xFFFFFFFF.
ByteString controlState(std::uint32_t group, std::uint32_t control, std::int32_t value) {
    return Concat({LittleEndian(group), LittleEndian(control), LittleEndian(0),
                   LittleEndian(static_cast<std::uint32_t>(value))});
}

class MainWindowTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow();
        // Every test waits for the controller to report itself awake before it acts.
        ASSERT_TRUE(processUntil([&] { return controller->amIAwake(); }));
        // Drops the messages sent at start, so each test sees only its own.
        driver.clear();
    }

    // Pushes a touch from the editor client, as the unit sends it, then runs the event loop until
    // the controller's selected data address is the touched one. The assertion fails if it never
    // gets there.
    void touchOnTheUnit(std::uint32_t group, std::uint32_t control) {
        ASSERT_TRUE(
            driver.push(common::kEditorClientID, kControlState, controlState(group, control, 1)));
        ASSERT_TRUE(processUntil([&] {
            return controller->modelDataGroupIndex() == group &&
                   controller->modelDataControlIndex() == control;
        }));
    }

    app::VNLLayer& layer(std::int64_t index) {
        return *controller->modelData()->keysetAtIndex(0)->layerAtIndex(index);
    }

    // The outlets are named trackball1, trackball2 and so on; number is that suffix.
    PictureButton& trackball(int number) {
        return outlet<PictureButton>("trackball" + std::to_string(number));
    }
};

TEST_F(MainWindowTest, StartsWithM1LitAndTheControllersOutletsSet) {
    EXPECT_EQ(controller->mainWindow(), main->window());
    EXPECT_EQ(litCells(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}}));
    EXPECT_EQ(outlet<CellMatrix>("layerSelectorMatrix").selectedTag(), 0);
    EXPECT_EQ(outlet<QLabel>("keysetNameField").text().toStdString(),
              controller->modelData()->keysetAtIndex(0)->name().value_or(""));
    EXPECT_FALSE(outlet<ImageStateButton>("lockButton").state());
    // The default keyset has no application: the generic application icon.
    EXPECT_FALSE(outlet<QLabel>("keysetIcon").pixmap().isNull());
    EXPECT_EQ(trackball(2).shownImageName(), "tb_ring_plain_0");
    // The default finish is the dark one.
    EXPECT_EQ(outlet<PictureView>("hardwareImage").imageName(), "TesselQV_Slate.png");
}

TEST_F(MainWindowTest, AClickOnEachKindOfControlSelectsItsDataAddress) {
    // One row per kind of clickable control: how to click it, the data address it must select, and
    // a check that its picture now shows it lit.
    struct Case {
        const char* what;
        std::function<void()> click;
        std::uint32_t group;
        std::uint32_t control;
        std::function<bool()> lit;
    };
    // The matrix groups here are on-screen groups. The keypad rows show that the data group can
    // differ: groups 20 and 21 select data group 13.
    const auto cell = [this](std::int64_t group, std::int64_t tag) {
        return [this, group, tag] {
            QTest::mouseClick(matrix(group).cellWithTag(tag), Qt::LeftButton);
        };
    };
    const auto cellLit = [this](std::int64_t group, std::int64_t tag) {
        return [this, group, tag] { return matrix(group).cellWithTag(tag)->state(); };
    };
    // at is a point in the picture button's own coordinates, and the part hit there picks the
    // control. Jog and shuttle share one button and differ only by this point.
    const auto part = [this](const char* button, QPoint at) {
        return [this, button, at] {
            QTest::mouseClick(&outlet<PictureButton>(button), Qt::LeftButton, {}, at);
        };
    };
    const auto shows = [this](const char* button, const char* picture) {
        return [this, button, picture] {
            return outlet<PictureButton>(button).shownImageName() == picture;
        };
    };
    auto& shift = outlet<RadioController>("radioController");
    const Case cases[] = {
        {"Play", cell(1, 3), 1, 3, cellLit(1, 3)},
        {"jog", part("jogShuttle", {80, 80}), 1, 5, shows("jogShuttle", "jog_shuttle_1_Slt.png")},
        {"shuttle", part("jogShuttle", {80, 12}), 1, 6,
         shows("jogShuttle", "jog_shuttle_2_Slt.png")},
        {"cursor up", part("cursorPad", {60, 12}), 14, 0, shows("cursorPad", "cursor_pad_1")},
        {"ring 2", part("trackball2", {70, 8}), 12, 1, shows("trackball2", "tb_ring_plain_2")},
        {"trackball 3", part("trackball3", {70, 70}), 11, 2,
         shows("trackball3", "tb_ring_plain_1")},
        {"Shift",
         [&shift] {
             // Shift has no cell, so it is found among the radio controller's buttons by its tag.
             for (const auto& button : shift.buttons()) {
                 if (button->tag() == 0x0808) {
                     QTest::mouseClick(button, Qt::LeftButton);
                 }
             }
         },
         15, 0, [&shift] { return shift.value() == 0x0808; }},
        {"keypad 7", cell(20, 7), 13, 7, cellLit(20, 7)},
        {"W7", cell(2, 6), 2, 6, cellLit(2, 6)},
        {"Last", cell(21, 15), 13, 15, cellLit(21, 15)},
    };
    // M1, data address 0/0, is lit at start, so the first click must turn it off.
    std::uint32_t oldGroup = 0;
    std::uint32_t oldControl = 0;
    for (const Case& c : cases) {
        // Cleared each round, so payloadsWithCode holds only this click's messages.
        driver.clear();
        c.click();
        // Each click sends exactly two kControlState messages, in this order: the previous control
        // off, then the new one on.
        ASSERT_TRUE(driver.waitFor(kControlState, 2)) << c.what;
        EXPECT_EQ(driver.payloadsWithCode(kControlState),
                  (std::vector<ByteString>{controlState(oldGroup, oldControl, 0),
                                           controlState(c.group, c.control, 1)}))
            << c.what;
        EXPECT_EQ(controller->modelDataGroupIndex(), c.group) << c.what;
        EXPECT_EQ(controller->modelDataControlIndex(), c.control) << c.what;
        EXPECT_TRUE(c.lit()) << c.what;
        // Each case expects the one before it to be turned off, so the order of the rows matters.
        oldGroup = c.group;
        oldControl = c.control;
    }
    // Only the last one stays lit.
    EXPECT_EQ(litCells(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{21, 15}}));
    // Lighting a matrix cell also unlights the picture buttons clicked earlier.
    EXPECT_FALSE(trackball(2).state());
    EXPECT_FALSE(outlet<PictureButton>("jogShuttle").state());
}

TEST_F(MainWindowTest, ControlsTouchedOnTheUnitLightTheirCellPartOrButton) {
    // The Assign/Utility button, found among the radio controller's buttons by its tag.
    auto& assign = *[&]() -> ImageStateButton* {
        for (const auto& button : outlet<RadioController>("radioController").buttons()) {
            if (button->tag() == 0x0B04) {
                return button;
            }
        }
        return nullptr;
    }();

    // Data group 7 is drawn in on-screen group 11, so the lit cell is (11, 2).
    touchOnTheUnit(7, 2);  // Bank 3
    EXPECT_EQ(litCells(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{11, 2}}));
    touchOnTheUnit(12, 1);  // the ring of trackball 2
    // A trackball ring is a part of a picture button, not a cell, so no cell stays lit.
    EXPECT_TRUE(litCells().empty());
    EXPECT_EQ(trackball(2).shownImageName(), "tb_ring_plain_2");
    EXPECT_EQ(trackball(2).imageIndex(), 0u);  // the picked part stays a click's
    touchOnTheUnit(14, 4);                     // cursor centre: part 5
    EXPECT_FALSE(trackball(2).state());
    // The picture number runs one above the data index: cursor control 0 showed cursor_pad_1, and
    // control 4 shows cursor_pad_5.
    EXPECT_EQ(outlet<PictureButton>("cursorPad").shownImageName(), "cursor_pad_5");
    touchOnTheUnit(15, 1);  // Assign/Utility
    EXPECT_TRUE(assign.state());
    EXPECT_FALSE(outlet<PictureButton>("cursorPad").state());
    touchOnTheUnit(3, 4);  // Left Encoder 5, in the second left matrix
    EXPECT_FALSE(assign.state());
    // Left encoder 5 is drawn in the second left matrix, on-screen group 6, not in group 3.
    EXPECT_EQ(litCells(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{6, 4}}));
}

TEST_F(MainWindowTest, DisplayLinesShowTheirTextsAndTheDisplaySelection) {
    auto& right1 = outlet<DisplayView>("rightLine1");
    auto& left1 = outlet<DisplayView>("leftLine1");
    auto& timecode = outlet<DisplayView>("timecode");
    // With no action on the display, there is no text at all, not even an empty one.
    EXPECT_FALSE(right1.text());

    app::VNLControl* display = layer(0).displayAt(0, 0);
    display->setAction(std::make_unique<app::VNLLCDDisplayTextAction>(display, "HELLO"));
    // The text reaches the view only through the remote-change notification.
    controller->notifyOfRemoteDisplayChange(0, 0, true);
    EXPECT_EQ(right1.text(), "HELLO");
    EXPECT_FALSE(right1.isSelected());

    // The text is the selected layer's.
    controller->handleVNLLayerSelector(1);
    // Layer 1 has no text action on this line.
    EXPECT_FALSE(right1.text());

    QTest::mouseClick(&timecode, Qt::LeftButton);
    EXPECT_TRUE(timecode.isSelected());
    EXPECT_TRUE(controller->displaySelected());
    // Selecting a display unlights the selected control.
    EXPECT_TRUE(litCells().empty());
    QTest::mouseClick(&left1, Qt::LeftButton);
    EXPECT_TRUE(left1.isSelected());
    EXPECT_FALSE(timecode.isSelected());
    std::int64_t index = -1, group = -1;
    controller->selectedDisplay(index, group);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(group, 0);

    // Touching a control on the unit ends the display selection.
    touchOnTheUnit(0, 3);  // M4
    EXPECT_FALSE(left1.isSelected());
    EXPECT_EQ(litCells(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 3}}));
}

TEST_F(MainWindowTest, RingsShowTheirTrackballsOnColour) {
    auto& ball = dynamic_cast<app::VNL4WayControl&>(*layer(0).controlAt(11, 1));
    ball.setOnColor(3);
    // The colour goes into the model first; the notification for group 18, index 1 then makes
    // trackball 2's ring redraw in red.
    controller->notifyOfControlOnColorChange(3, 18, 1);
    EXPECT_EQ(trackball(2).shownImageName(), "tb_ring_red_0");
    // Only the notified trackball changes.
    EXPECT_EQ(trackball(1).shownImageName(), "tb_ring_plain_0");

    // Another layer has its own colours; coming back reads them from the model.
    controller->handleVNLLayerSelector(2);
    EXPECT_EQ(trackball(2).shownImageName(), "tb_ring_plain_0");
    controller->handleVNLLayerSelector(0);
    EXPECT_EQ(trackball(2).shownImageName(), "tb_ring_red_0");
}

TEST_F(MainWindowTest, TheFinishSwapsEveryPictureThatHasBoth) {
    auto& model = *controller->tesselModel();
    auto& ring = trackball(1);
    // As the expectations below show, ring colour 2 is drawn blue on the silver finish and white
    // on the dark one.
    ring.setColor(2);
    const auto pictures = [&] {
        return std::vector<std::string>{
            outlet<PictureView>("hardwareImage").imageName(),
            matrix(0).cellWithTag(1)->imageName(),
            matrix(1).cellWithTag(4)->alternateImageName(),
            outlet<CellMatrix>("layerSelectorMatrix").cellWithTag(2)->imageName(),
            outlet<RadioController>("radioController").buttons().front()->imageName(),
            outlet<PictureButton>("jogShuttle").shownImageName(),
            ring.shownImageName(),
            // The cursor pad has one set of pictures.
            outlet<PictureButton>("cursorPad").shownImageName(),
        };
    };
    // Both the model style and the hardware graphics are set, the same pair of calls grabIn makes,
    // before the pictures are read.
    model.setHardwareStyle(app::TesselModelData::kSilverFinish);
    controller->setHardwareGraphics(app::TesselModelData::kSilverFinish);
    EXPECT_EQ(pictures(),
              (std::vector<std::string>{"TesselQV.png", "tsl_btn_off.png", "xport_rec_on.png",
                                        "rect_btn_off.png", "wide_btn_off.png", "jog_shuttle_0",
                                        "tb_ring_blue_0", "cursor_pad_0"}));
    model.setHardwareStyle(app::TesselModelData::kDarkFinish);
    controller->setHardwareGraphics(app::TesselModelData::kDarkFinish);
    // Most dark pictures add _Slt, and the hardware image becomes the _Slate one; the cursor pad
    // keeps cursor_pad_0.
    EXPECT_EQ(pictures(), (std::vector<std::string>{"TesselQV_Slate.png", "tsl_btn_off_Slt.png",
                                                    "xport_rec_on_Slt.png", "rect_btn_off_Slt.png",
                                                    "wide_btn_off_Slt.png", "jog_shuttle_0_Slt.png",
                                                    "tb_ring_white_0", "cursor_pad_0"}));
}

TEST_F(MainWindowTest, LayerButtonsAndLockWorkWithTheController) {
    auto& layers = outlet<CellMatrix>("layerSelectorMatrix");
    // Collects every lock state posted while observation is alive.
    std::vector<bool> locks;
    auto observation = notifications.addObserver<note::VNLLockStateChange>(
        [&](const note::VNLLockStateChange& n) { locks.push_back(n.locked); });

    QTest::mouseClick(layers.cellWithTag(2), Qt::LeftButton);
    // The selection changes at once, but the kEditLayer message reaches the driver only through
    // the event loop, hence waitFor.
    EXPECT_EQ(controller->selectedLayer(), 2);
    ASSERT_TRUE(driver.waitFor(kEditLayer));
    EXPECT_TRUE(layers.cellWithTag(2)->state());
    EXPECT_FALSE(layers.cellWithTag(0)->state());

    // Layers chosen elsewhere: the summary window, the driver's edit position.
    controller->layerChangedInSummaryWindow(1);
    EXPECT_EQ(layers.selectedTag(), 1);
    // A current-control message from the editor client moves the edit position. The controller
    // takes layer 3 from it and lights cell (8, 2).
    ASSERT_TRUE(
        driver.push(common::kEditorClientID, kCurrentControl,
                    Concat({LittleEndian(0), LittleEndian(3), LittleEndian(5), LittleEndian(2)})));
    ASSERT_TRUE(processUntil([&] { return controller->selectedLayer() == 3; }));
    EXPECT_EQ(layers.selectedTag(), 3);
    EXPECT_TRUE(layers.cellWithTag(3)->state());
    EXPECT_FALSE(layers.cellWithTag(1)->state());
    EXPECT_EQ(litCells(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{8, 2}}));

    // The lock button locks the keyset; a lock state set elsewhere shows on it.
    auto& lock = outlet<ImageStateButton>("lockButton");
    // Drops the notifications caused by the layer changes above.
    locks.clear();
    QTest::mouseClick(&lock, Qt::LeftButton);
    // One click locks the keyset: exactly one lock notification is posted, and it is true.
    EXPECT_EQ(locks, std::vector<bool>{true});
    // The lock pictures carry _Slt because the dark finish is the default.
    EXPECT_EQ(lock.shownImageName(), "lock_closed_Slt.png");
    // A lock state set outside the button still updates it, without a click.
    controller->setKeysetLockState(false);
    EXPECT_FALSE(lock.state());
    EXPECT_EQ(lock.shownImageName(), "lock_open_Slt.png");
}

TEST_F(MainWindowTest, TheMenusOpenFromThePictureAndTheirShortcutsWork) {
    ASSERT_NE(main->menuBar(), nullptr);
    const QList<QAction*> menus = main->menuBar()->actions();
    ASSERT_FALSE(menus.empty());
    // Every plain command of the first menu must also be an action of the main window. Qt fires a
    // shortcut only for an action added to a widget, so this is what lets the shortcuts work;
    // separators and submenus are skipped.
    const QList<QAction*> commands = main->window()->actions();
    for (QAction* item : menus.front()->menu()->actions()) {
        if (!item->isSeparator() && !item->menu()) {
            EXPECT_TRUE(commands.contains(item)) << item->text().toStdString();
        }
    }
}

// The menus are made after the stored model is loaded, as the application
// loads its main window.
class StoredKeysetsTest : public WindowsFixture {};

TEST_F(StoredKeysetsTest, TheKeysetsMenuListsEveryStoredKeysetFromTheStart) {
    // Two keysets are added beside the model's own, and the model is archived into the defaults
    // under VNL_Key_ModelData before the window starts.
    app::TesselModelData stored;
    stored.addKeysetWithName(std::string("Editor"), plist::fourCCFromString("Edtr"));
    stored.addKeysetWithName(std::string("Mixer"), plist::fourCCFromString("Mixr"));
    plist::Dict archive;
    stored.writeTo(archive);
    ASSERT_TRUE(defaults->setValue(common::VNL_Key_ModelData, archive));

    startWithMainWindow();
    ASSERT_TRUE(processUntil([&] { return controller->amIAwake(); }));
    QStringList titles;
    for (QAction* item : controller->keysetsMenu()->actions()) {
        titles.push_back(item->text());
    }
    // A heading comes first, then each keyset in the model's order; a fresh model already holds
    // Default.
    EXPECT_EQ(titles, (QStringList{"Edit the keyset of:", "Default", "Editor", "Mixer"}));
}

}  // namespace
}  // namespace vnl::surface::test
