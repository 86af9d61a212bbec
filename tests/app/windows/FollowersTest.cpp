// The expansion units' widgets that follow more than the selection, on a test
// window: LCD buttons in banks of 24 recoloured by edits, layers and banks;
// an eight-channel LCD button; a matrix of display texts refreshed by remote
// edits, layers and user names, unselected by other selections.

#include "app/model/VNLKeyset.h"
#include "app/model/VNLLCDDisplayEncoderNameAction.h"
#include "app/model/VNLLCDDisplayTextAction.h"
#include "app/model/VNLLayer.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/ImageStateButton.h"
#include "tests/app/windows/WindowsFixture.h"

namespace vnl::surface::test {
namespace {

namespace note = shell::notification;

constexpr std::int64_t kKyKeys = 40;      // on-screen group of the 24-channel LCD buttons
constexpr std::int64_t kKyKeysData = 24;  // and their data group
constexpr std::int64_t kKdwKeys = 39;     // the KDW's LCD buttons
// The KDW's data group, paired with kKdwKeys as kKyKeysData is with kKyKeys: model edits and
// hardware selections use the data groups, while colour notifications use the on-screen groups.
constexpr std::int64_t kKdwKeysData = 23;

// Owner handed to the loader: it keeps each outlet the sheet connects, by name, and turns every
// named action into a display selection on the controller.
class TestOwner : public InterfaceOwner {
  public:
    explicit TestOwner(shell::TesselController& controller) : controller_(controller) {}

    SurfaceView::Action actionNamed(std::string_view) override {
        // The action ignores its name, so every action the sheet wires does the same thing: it
        // passes the matrix tag and the selected cell's tag, or 0 when no cell is selected, to
        // handleVNLDisplay.
        return [this](QObject& sender) {
            // A reference dynamic_cast throws std::bad_cast if an action is wired to anything but
            // a CellMatrix.
            auto& matrix = dynamic_cast<CellMatrix&>(sender);
            controller_.handleVNLDisplay(matrix.tag(), matrix.selectedTag().value_or(0));
        };
    }
    void connectOutlet(std::string_view name, QObject& object) override {
        // A later outlet with the same name replaces the earlier one.
        outlets[std::string(name)] = &object;
    }

    std::map<std::string, QObject*> outlets;

  private:
    shell::TesselController& controller_;
};

class FollowersTest : public WindowsFixture {
  protected:
    void SetUp() override {
        startWithMainWindow();
        // The owner binds to *controller, so it is made after startWithMainWindow and before load,
        // which connects outlets through it.
        owner = std::make_unique<TestOwner>(*controller);
        window = controller->surface().loader().load("FollowSheet", *owner);
        ASSERT_NE(window, nullptr);
    }

    // The window goes first, while owner and the outlet pointers it holds still exist.
    void TearDown() override { window.reset(); }

    template <class T>
    T& get(const std::string& name) {
        // at throws std::out_of_range for a name the sheet never connected, and the cast throws
        // std::bad_cast for the wrong widget type, so a wrong name fails the test instead of
        // reading null.
        return dynamic_cast<T&>(*owner->outlets.at(name));
    }

    app::VNLLayer& layer(std::int64_t index) {
        return *controller->modelData()->keysetAtIndex(0)->layerAtIndex(index);
    }

    void setColors(std::int64_t group, std::int64_t index, std::int64_t on, std::int64_t off) {
        // The colours go straight into layer 0 of the model with no notification, so a test must
        // show a bank or switch layers before the widgets read them.
        auto& button =
            dynamic_cast<app::VNLMultiColorButtonControl&>(*layer(0).controlAt(group, index));
        button.setOnColor(on);
        button.setOffColor(off);
    }

    void showBank(std::int64_t bank) {
        // Posts the same bank-change notification that TesselKy bank changes post, with the
        // controller as sender.
        notifications.post(note::VNLLanternBankChange{bank}, controller.get());
    }

    std::unique_ptr<TestOwner> owner;
    std::unique_ptr<QWidget> window;
};

TEST_F(FollowersTest, LcdButtonsInBanksFollowTheirColoursAndTheBankShown) {
    auto& keys = get<CellMatrix>("kyKeys");
    MatrixCell& fifth = *keys.cellWithTag(5);
    // Banks hold 24 buttons, so data control 53 is 2 × 24 + 5: it is cell 5 while bank 2 is shown.
    setColors(kKyKeysData, 53, 0x0C, 0x03);  // bank 2, button 5

    // Showing the bank is what makes the cell read the colours set above.
    showBank(2);
    EXPECT_EQ(fifth.alternateImageName(), SurfaceModel::lcdButtonPicture(true, 0x0C));
    EXPECT_EQ(fifth.imageName(), SurfaceModel::lcdButtonPicture(false, 0x03));

    // The notification names the on-screen group kKyKeys with the data index 53; colour 0x30 maps
    // to kdw_lcd_on_0.png, so the lit picture changed.
    controller->notifyOfControlOnColorChange(0x30, kKyKeys, 53);
    EXPECT_EQ(fifth.alternateImageName(), "kdw_lcd_on_0.png");
    showBank(0);
    // Keeps what cell 5 shows for bank 0, data control 5, as the baseline for the two checks that
    // follow.
    const std::string bankZero = fifth.alternateImageName();
    // Control 53 is in bank 2, which is not shown now, so cell 5 keeps bank 0's picture.
    controller->notifyOfControlOnColorChange(0x3F, kKyKeys, 53);
    EXPECT_EQ(fifth.alternateImageName(), bankZero);
    // A bank that no group holds changes nothing.
    showBank(99);
    EXPECT_EQ(fifth.alternateImageName(), bankZero);

    // A selection lights its place in the bank, whatever bank is shown.
    controller->hardwareControlChangeForGroup(kKyKeysData, 53, 0, 1);
    // Selecting data control 53 lights cell 5 while bank 0 is shown, because the light follows the
    // position in the bank: 53 − 2 × 24 = 5.
    EXPECT_TRUE(fifth.state());
    // The test treats kyButton as the one button that follows position 8 of every bank.
    auto& single = get<ImageStateButton>("kyButton");
    EXPECT_FALSE(single.state());
    // Selecting 24 + 8 = 32 lights kyButton and takes the light off cell 5, because only one
    // control is selected at a time.
    controller->hardwareControlChangeForGroup(kKyKeysData, 32, 0, 1);  // 32 = bank 1, button 8
    EXPECT_TRUE(single.state());
    EXPECT_FALSE(fifth.state());
    // Selecting a display clears the control selection, so the button goes dark.
    controller->handleDisplay(0, 0);
    EXPECT_FALSE(single.state());

    // Control 56 is 2 × 24 + 8; the next showBank makes kyButton read these colours.
    setColors(kKyKeysData, 56, 0x30, 0x10);  // bank 2, button 8
    showBank(2);
    EXPECT_EQ(single.alternateImageName(), "kdw_lcd_on_0.png");
    // An off-colour change reaches imageName, the unlit picture, while alternateImageName holds
    // the lit one.
    controller->notifyOfControlOffColorChange(0x3F, kKyKeys, 56);
    EXPECT_EQ(single.imageName(), SurfaceModel::lcdButtonPicture(false, 0x3F));
}

TEST_F(FollowersTest, AnEightChannelLcdButtonFollowsItsControl) {
    auto& button = get<ImageStateButton>("kdwButton");
    // Data control 2 of the KDW's keys; kdwButton follows this one control and has no banks.
    setColors(kKdwKeysData, 2, 0x0C, 0x03);
    // Switching away and back makes the button reread layer 0's colours, which setColors put in
    // the model without a notification.
    controller->handleVNLLayerSelector(1);
    controller->handleVNLLayerSelector(0);
    EXPECT_EQ(button.alternateImageName(), SurfaceModel::lcdButtonPicture(true, 0x0C));
    EXPECT_EQ(button.imageName(), SurfaceModel::lcdButtonPicture(false, 0x03));
    // A notification for control 3 must leave the button alone.
    controller->notifyOfControlOnColorChange(0x30, kKdwKeys, 3);  // another button
    EXPECT_EQ(button.alternateImageName(), SurfaceModel::lcdButtonPicture(true, 0x0C));
    controller->notifyOfControlOnColorChange(0x30, kKdwKeys, 2);
    EXPECT_EQ(button.alternateImageName(), "kdw_lcd_on_0.png");

    controller->hardwareControlChangeForGroup(kKdwKeysData, 2, 0, 1);
    EXPECT_TRUE(button.state());
    // Selecting another control takes the light off.
    controller->handleVNLControl(0, 0);
    EXPECT_FALSE(button.state());
}

TEST_F(FollowersTest, DisplayMatricesFollowTextsAndSelections) {
    auto& lines = get<CellMatrix>("lcdMatrix");
    app::VNLControl* first = layer(0).displayAt(0, 0);
    // Display 0 names encoders and display 1 shows a fixed text; the cell tags match the display
    // indexes.
    first->setAction(std::make_unique<app::VNLLCDDisplayEncoderNameAction>(first));
    app::VNLControl* second = layer(0).displayAt(0, 1);
    second->setAction(std::make_unique<app::VNLLCDDisplayTextAction>(second, "HELLO"));

    // Titles stay as loaded until the model is asked.
    EXPECT_EQ(lines.cellWithTag(1)->title(), "");
    // Only the change notification makes the matrix read the model. The title gains a leading
    // space: " HELLO".
    controller->notifyOfRemoteDisplayChange(1, 0, true);
    EXPECT_EQ(lines.cellWithTag(1)->title(), " HELLO");
    // Layer 1 holds no action on this display, so the title falls back to a single space.
    controller->handleVNLLayerSelector(1);
    EXPECT_EQ(lines.cellWithTag(1)->title(), " ");

    controller->handleVNLLayerSelector(0);
    app::VNLControl& encoder = *layer(0).controlAt(4, 1);  // right encoder 2
    encoder.setUserName("Pan");
    // The name notification refreshes cell 0, which names encoders. After the leading character,
    // slot 0 is eight spaces, and "Pan " starts the second slot because this is encoder index 1.
    controller->notifyOfControlUserNameChange(&encoder);
    EXPECT_EQ(lines.cellWithTag(0)->title().mid(1, 12).toStdString(), std::string(8, ' ') + "Pan ");

    // Its own display stays selected; another display or a control unselects it.
    QTest::mouseClick(lines.cellWithTag(1), Qt::LeftButton);
    EXPECT_TRUE(controller->displaySelected());
    EXPECT_EQ(lines.selectedTag(), 1);
    // Selecting a display outside this matrix leaves no cell selected.
    controller->handleDisplay(0, 0);
    EXPECT_EQ(lines.selectedTag(), std::nullopt);
    QTest::mouseClick(lines.cellWithTag(0), Qt::LeftButton);
    EXPECT_EQ(lines.selectedTag(), 0);
    // Selecting a control also clears the matrix selection.
    controller->handleVNLControl(2, 0);
    EXPECT_EQ(lines.selectedTag(), std::nullopt);
}

}  // namespace
}  // namespace vnl::surface::test
