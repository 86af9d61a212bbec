#pragma once
// The 24-channel unit's window ("TesselKy"): 24 LCD keys with their displays
// in ten banks, the bank, F, Param and Action buttons, two name lines, the
// keyset's name, icon, layer and lock, and the LCD-key groups. Clicks go to
// the application controller with the bank offsets added, so it always sees
// the unit's full data indexes; the banks changed on screen go to the driver,
// those changed on the unit only show.
//
// Groups: positions are picked with the selectors under the keys (in any
// number of banks), and become a group, join one, leave theirs, or are copied
// into other banks; each change is an undoable edit the product controller
// stores, redraws the selectors, rebuilds the controller's group menus and
// sends the keyset's groups to the driver.

#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "app/shell/UnitWindowController.h"
#include "app/surface/kit/CellMatrix.h"
#include "app/windows/UnitWindowOwner.h"

namespace vnl::app {
class TesselKyButtonGroups;
class TesselLayer;
class TesselModelData;
}  // namespace vnl::app

namespace vnl::surface {

class ButtonCopySheet;
class CreateGroupSheet;
class GroupSelectorButton;

class TesselKyController : public UnitWindowOwner, public shell::TesselKyWindowController {
  public:
    static constexpr std::string_view kLayoutName = "TesselKy";
    static constexpr std::int64_t kBanks = 10;
    static constexpr std::int64_t kButtonsPerBank = 24;
    static constexpr std::int64_t kParamBanks = 8;
    static constexpr std::int64_t kActionBanksPerParamBank = 5;
    static constexpr std::int64_t kActionsPerBank = 4;
    // On-screen groups of the window.
    static constexpr std::int64_t kLcdKeys = 40;
    static constexpr std::int64_t kBankButtons = 41;
    static constexpr std::int64_t kFButtonsLeft = 42;
    static constexpr std::int64_t kFButtonsRight = 43;
    static constexpr std::int64_t kParamButtons = 44;
    static constexpr std::int64_t kActionButtons = 45;
    // On-screen display groups of the keys' displays, and their data group.
    static constexpr std::int64_t kFirstKeyDisplays = 7;
    static constexpr std::int64_t kLastKeyDisplays = 10;
    static constexpr std::int64_t kKeyDisplaysData = 4;
    // The keys' data group.
    static constexpr std::int64_t kLcdKeysData = 24;
    // Copy modes of the copy sheet: whole buttons, or any other for the
    // group membership only.
    static constexpr std::int64_t kCopyWholeButtons = 0;
    // The Ky menu's items, by tag.
    // The names of the group commands' edits ("Undo Create Group").
    static constexpr char kCreateGroupEdit[] = "Create Group";
    static constexpr char kAddToGroupEdit[] = "Add to Group";
    static constexpr char kRemoveFromGroupsEdit[] = "Remove from Groups";
    static constexpr char kDeleteGroupEdit[] = "Delete Group";
    static constexpr char kCopyButtonsEdit[] = "Copy Buttons";
    enum MenuTag : std::int64_t {
        kCreateGroup = 0,
        kAddToGroup = 1,
        kRemoveFromGroups = 2,
        kDeleteGroup = 3,
        kSelectGroup = 4,
        kDeselectAll = 5,
        kCopyButtons = 6,
    };

    explicit TesselKyController(TesselSurfaceController& master);
    ~TesselKyController() override;

    // Null (logged) when the window cannot be loaded.
    static std::unique_ptr<TesselKyController> create(TesselSurfaceController& master);

    QWidget* window() override { return pictureWindow(); }
    std::int64_t bank() const { return bank_; }
    std::int64_t paramBank() const { return paramBank_; }
    std::int64_t actionBank() const { return actionBank_; }

    SurfaceView::Action actionNamed(std::string_view selector) override;
    void radioControllerChangedState(RadioController& controller, std::int64_t value) override;
    void handleDisplay(std::int64_t displayIndex, std::int64_t displayGroup) override;
    void awakeFromLayout() override;
    void windowDidLoad() override;

    // A click on the window (on-screen control and group).
    void handleVNLControl(std::int64_t index, std::int64_t group);
    void setBank(std::int64_t bank);
    void highlightParamBankLabel(std::int64_t paramBank);

    // ---- Groups ---------------------------------------------------------
    // The picked positions of a bank.
    const std::set<std::int64_t>& pickedIn(std::int64_t bank) const;
    void pick(std::int64_t position, bool picked);
    bool lcdButtonsAreSelected() const;
    bool twoOrMoreLCDButtonsAreSelected() const;
    void deselectAllGroupSelectors();
    void updateGroupSelectors();
    void createGroupFromSelectionWithName(const std::string& name);
    void removeSelectedButtonsFromGroups();
    // Sheets: the create-group sheet, and the copy sheet with its completion
    // (`mode` 0 copies whole buttons, any other only their group membership).
    void showCreateGroupPanel();
    void showCopyButtonsSheet();
    void copyButtonsToBanks(const std::set<std::int64_t>& banks, std::int64_t mode);
    CreateGroupSheet* createGroupSheet() const { return createSheet_.get(); }
    ButtonCopySheet* buttonCopySheet() const { return copySheet_.get(); }

    void addSelectionToGroup(std::int64_t group) override;
    void deleteGroup(std::int64_t group) override;
    void selectGroup(std::int64_t group) override;
    bool validateTesselKyMenuItem(std::int64_t tag) const override;
    void handleTesselKyMenuItems(std::int64_t tag) override;
    void groupsDidChange() override;

  private:
    void handleVNLControlMatrix(const CellMatrix& matrix);
    void handleButtonDisplays(const CellMatrix& matrix);
    void handleTesselKyBank(const CellMatrix& matrix);
    void handleRemoteSelectionChange();
    void handleKeysetOrLayerChange();
    void handleControlUserNameChange();
    void carrySelectionIntoBank();
    void postBank();
    template <shell::NotificationType N>
    void postParamBankChange();
    void updateParamBankLabels();
    void showKeyset();

    app::TesselModelData* model() const;
    GroupSelectorButton* selector(std::int64_t position) const;
    // Selectors of the shown bank's picks off, the picks of every bank gone.
    void clearPicks();
    // A group command on the selected layer: `change`, made an undoable edit
    // of that name (with the content of `wholeButtons` kept for its undo),
    // then the picks cleared, the selectors and group menus redrawn and the
    // groups sent.
    void changeGroups(const std::string& editName,
                      const std::function<void(app::TesselLayer&)>& change,
                      std::set<std::int64_t> wholeButtons = {});
    // The button groups the window edits: the selected layer's; nullptr
    // without a model or keyset.
    const app::TesselKyButtonGroups* editedGroups() const;
    void addPicksToGroup(app::TesselLayer& layer, std::int64_t group);
    void sendGroups() const;
    // Adds the LCD button to the group; the inspector shows it again when it
    // is the selected control, as its latch and colours have changed.
    void addButtonToGroup(app::TesselLayer& layer, std::int64_t button, std::int64_t group);

    std::int64_t bank_ = 0;
    std::int64_t paramBank_ = 0;
    std::int64_t actionBank_ = 0;
    std::array<std::set<std::int64_t>, kBanks> picked_;
    std::array<QPointer<GroupSelectorButton>, kButtonsPerBank> selectors_;
    std::unique_ptr<CreateGroupSheet> createSheet_;
    std::unique_ptr<ButtonCopySheet> copySheet_;
};

}  // namespace vnl::surface
