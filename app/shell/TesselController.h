#pragma once
// The product's controller: the Tessel model, messenger, layout service and
// names, the two hardware finishes, the stand-alone expansion units with
// their windows and preference switches, the reversed R/B button rows, and
// the 24-channel unit's menu, which sits in the main menu only while that
// unit's window is in front.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <array>

#include "app/model/TesselKyLayerSnapshot.h"
#include "app/model/TesselMessenger.h"
#include "app/model/TesselModelData.h"
#include "app/shell/UnitWindowController.h"
#include "app/shell/VNLController.h"

namespace vnl::shell {

class TesselController : public VNLController {
    Q_OBJECT

  public:
    // The Window menu's items of the units' windows, in unit order.
    static constexpr const char* kUnitWindowTitles[] = {"Expander", "KDW", "KDW2",
                                                        "24-Channel Unit"};
    // Where the model and the settings are stored; the driver and the agent
    // read it too.
    static constexpr char kPreferencesDomain[] = "com.varnel.TesselQV";
    // The 24-channel unit's menu goes in at this place of the main menu.
    static constexpr int kTesselKyMenuIndex = 7;
    // Where the selection goes when the 24-channel unit's window opens first.
    static constexpr std::int64_t kTesselKyLCDButtonGroup = 40;

    explicit TesselController(ShellContext context);
    ~TesselController() override;

    void awakeFromNib() override;
    void windowDidBecomeKey(QWidget* window) override;
    void handleMainWindowChange(QWidget* window) override;
    QList<const QWidget*> windowsBesideThePicture() const override;
    void handleVNLDisplay(std::int64_t group, std::int64_t display) override;

    // Shows the finish (0 dark, 1 silver; anything else is dark) and tells
    // the surface widgets.
    void setHardwareGraphics(std::int64_t style);

    // The unit windows, made on first use.
    void showExpander();
    void showKDW();
    void showKDW2();
    void showKy();

    void updateTesselKyGroupMenus();
    void handleAddToGroupMenu(std::int64_t group);
    void handleDeleteGroupMenu(std::int64_t group);
    void handleSelectGroupMenu(std::int64_t group);
    void handleTesselKyMenuItems(std::int64_t tag);
    // A group command of the 24-channel unit's window changed the selected
    // layer, which was `before` it: an undoable edit of that name, stored
    // like every edit. Nothing is registered when nothing changed.
    void tesselKyLayerDidChange(app::TesselKyLayerSnapshot before, const std::string& editName);
    // Puts the layer at `at` (keyset and layer) back as the snapshot holds
    // it, selecting it first, tells the driver and the windows, stores the
    // model and registers what it replaced as its own undo.
    void undoableRestoreTesselKyLayer(std::shared_ptr<const app::TesselKyLayerSnapshot> snapshot,
                                      const EditAddress& at, const std::string& editName);

    void reverseRBButtons();
    // A radio control's value: the control in the low 8 bits, the
    // on-screen group above them.
    void radioControllerChangedState(std::int64_t value);

    // Each box is enabled only while the other three units are off.
    void handleStandaloneCheckBoxEnablingForKD(bool kd, bool kdw, bool kdw2, bool ky);
    void handleStandaloneCheckBox();

    bool validateMenuItem(MenuItem& item) const override;

    app::TesselModelData* tesselModel() const;
    app::TesselMessenger* tesselMessenger() const;

    // Outlets of the main window and the main menu.
    void setHardwareImage(QLabel* image) { hardwareImage_ = image; }
    void setMainMenu(QMenuBar* menu);
    void setTesselKyMenu(QMenu* menu, QMenu* addToGroup, QMenu* deleteGroup, QMenu* selectGroup);
    bool tesselKyMenuActive() const { return tesselKyMenuActive_; }

  protected:
    std::unique_ptr<app::VNL_PrivateMessenger> makeMessenger() override;
    std::unique_ptr<app::VNLModelData> makeModelData() override;
    std::unique_ptr<app::VNLModelData> makeModelDataWithArchive(
        const plist::Dict& archive) override;
    std::string keysetFileType() const override { return "TsKs"; }
    app::KeysetArchiveCheck keysetArchiveCheck() const override;
    ProductNames controllerNames() const override;
    std::unique_ptr<QWidget> makeKeysetSummaryController() override;
    std::unique_ptr<QWidget> makeAboutBoxController() override;
    std::string inspectorNibName() const override { return "ExpandersInspector"; }
    bool needsSetup() const override { return true; }
    void setOpenStatesForPeripheralWindows() override {}
    void saveOpenStatesForPeripheralWindows() override {}
    void setupPreferencePanel() override;
    bool validatePreferences() override;
    void collectPreferences() override;
    void getGlobalDefaults() override;
    void saveGlobalDefaults(plist::Dict& values) const override;
    void runMenuAction(MenuAction action, std::int64_t tag) override;

    // The window controller of a unit from its interface ("ExpanderNib",
    // "TesselKDW", "TesselKDW2"); none in a build without the unit windows.
    virtual std::unique_ptr<UnitWindowController> makeUnitWindowController(
        const std::string& /*nibName*/) {
        return nullptr;
    }
    virtual std::unique_ptr<TesselKyWindowController> makeTesselKyController() { return nullptr; }

  private:
    enum Unit { KD, KDW, KDW2, Ky, kUnitCount };

    UnitWindowController* unitController(Unit unit) const;
    QWidget* unitWindow(Unit unit) const;
    // The main window or a unit's window: one whose menus the bar shows.
    bool isSurfaceWindow(const QWidget* window) const;
    bool isUnitWindowKey(Unit unit) const;
    void showUnit(Unit unit);
    void closeUnit(Unit unit);
    bool standaloneFlag(Unit unit) const;
    void setStandaloneFlag(Unit unit, bool on);
    bool sendStandaloneState(Unit unit, bool on);
    bool validateProductItem(MenuItem& item) const;
    // A unit window's item: enabled or, when not, named with the way to turn
    // its window on.
    void validateUnitWindowItem(MenuItem& item, Unit unit, bool enabled) const;
    void fillGroupMenuItem(QMenu* menu, int index, const QString& title, MenuAction action);
    app::TesselLayer* tesselLayerAt(const EditAddress& at) const;
    void registerTesselKyRestore(std::shared_ptr<const app::TesselKyLayerSnapshot> snapshot,
                                 const EditAddress& at, const std::string& editName);

    bool windowAlreadyBecameKey_ = false;
    bool tesselKyMenuActive_ = false;
    std::array<std::unique_ptr<UnitWindowController>, kUnitCount> units_;
    TesselKyWindowController* tKyController_ = nullptr;
    QPointer<QLabel> hardwareImage_;
    QPointer<QMenuBar> mainMenu_;
    QPointer<QMenu> tesselKyMenu_;
    QPointer<QMenu> addToGroupMenu_;
    QPointer<QMenu> deleteGroupMenu_;
    QPointer<QMenu> selectGroupMenu_;
    std::array<QPixmap, 2> hardwareImages_;
};

}  // namespace vnl::shell
