/*
 * Drives the Ky unit's window. Clicks on its matrices and radio buttons become control and display
 * selections for the application controller, after the window's bank, parameter bank and action
 * bank turn on-screen positions into data indexes. The window also follows the controller's
 * notifications, keeping its bank, parameter bank mark, group selectors, layer selector and keyset
 * name and icon in step. It posts bank and parameter bank notifications for the followers. The
 * window made last is kept in a file-level pointer, from which the Ky name lines read their banks.
 */
#include "app/windows/TesselKyController.h"

#include <QLabel>

#include "app/model/TesselKeyset.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLLanternTesselKyLCDDisplayButtonNameAction.h"
#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/BankSelectMatrix.h"
#include "app/surface/kit/GroupSelectorButton.h"
#include "app/surface/kit/ImageStateButton.h"
#include "app/surface/kit/RadioController.h"
#include "app/windows/ButtonCopySheet.h"
#include "app/windows/CreateGroupSheet.h"
#include "app/windows/TesselSurfaceController.h"

namespace vnl::surface {

namespace note = shell::notification;

namespace {

// The text shown in the label of the selected parameter bank; the other labels are cleared.
constexpr char kParamBankMark[] = "\u2022";

std::string paramBankLabelName(std::int64_t paramBank) {
    // Label outlets are numbered from one, so parameter bank 0 uses "paramBankLabel1".
    return "paramBankLabel" + std::to_string(paramBank + 1);
}

using NameLine = app::VNLLanternTesselKyLCDDisplayButtonNameAction;

// The name lines read the banks of the window made last (the application
// makes one); while there is none they read bank 0.
const TesselKyController* latestWindow = nullptr;

NameLine::Banks banksOfLatestWindow() {
    return latestWindow ? NameLine::Banks{latestWindow->paramBank(), latestWindow->actionBank()}
                        : NameLine::Banks{};
}

}  // namespace

TesselKyController::TesselKyController(TesselSurfaceController& master)
    : UnitWindowOwner(master, "VNL" + std::string(kLayoutName) + "WindPos") {
    // The bank source reads the pointer on each call, so it always follows the window made last.
    latestWindow = this;
    NameLine::setBankSource(banksOfLatestWindow);
}

TesselKyController::~TesselKyController() {
    // Only the window that is still the latest clears the pointer, so an older window closing
    // leaves the newer one as the bank source.
    if (latestWindow == this) {
        latestWindow = nullptr;
    }
}

std::unique_ptr<TesselKyController> TesselKyController::create(TesselSurfaceController& master) {
    auto controller = std::make_unique<TesselKyController>(master);
    // On a failed load the constructor has already made this the latest window, and the destructor
    // clears the pointer again when the controller is dropped.
    return controller->loadWindow(kLayoutName) ? std::move(controller) : nullptr;
}

app::TesselModelData* TesselKyController::model() const {
    return master().tesselModel();
}

SurfaceView::Action TesselKyController::actionNamed(std::string_view selector) {
    // Builds an action that passes a cell matrix sender to the given member handler; senders of
    // other kinds are ignored.
    const auto onMatrix = [this](void (TesselKyController::*handler)(const CellMatrix&)) {
        return [this, handler](QObject& sender) {
            if (const auto* matrix = dynamic_cast<const CellMatrix*>(&sender)) {
                (this->*handler)(*matrix);
            }
        };
    };
    if (selector == "handleVNLControl:") {
        return onMatrix(&TesselKyController::handleVNLControlMatrix);
    }
    if (selector == "handleButtonDisplays:") {
        return onMatrix(&TesselKyController::handleButtonDisplays);
    }
    if (selector == "handleTesselKyBank:") {
        return onMatrix(&TesselKyController::handleTesselKyBank);
    }
    if (selector == "handleVNLDisplay:") {
        return [this](QObject& sender) {
            const auto* matrix = dynamic_cast<const CellMatrix*>(&sender);
            if (const auto cell = matrix ? matrix->selectedTag() : std::nullopt) {
                // The cell's tag is the display index and the matrix's tag is the display group,
                // in that order.
                handleDisplay(*cell, matrix->tag());
            }
        };
    }
    if (selector == "handleLayerSelectors:") {
        return [this](QObject& sender) {
            const auto* matrix = dynamic_cast<const CellMatrix*>(&sender);
            if (const auto layer = matrix ? matrix->selectedTag() : std::nullopt) {
                master().layerChangedInSummaryWindow(*layer);
            }
        };
    }
    if (selector == "handleLockUnlockButton:") {
        return [this](QObject& sender) {
            if (const auto* button = dynamic_cast<const ImageStateButton*>(&sender)) {
                master().handleLockUnlockButton(button->state());
            }
        };
    }
    if (selector == "handleGroupSelectors:") {
        return [this](QObject& sender) {
            if (const auto* button = dynamic_cast<const ImageStateButton*>(&sender)) {
                pick(button->tag(), button->state());
            }
        };
    }
    // Unknown selectors get an empty action; unlike the KDW window, no base class is asked.
    return {};
}

void TesselKyController::awakeFromLayout() {
    // The labels are drawn from the current parameter bank before any notification is observed.
    updateParamBankLabels();
    observe<note::VNLRemoteSelectionChange>(
        [this](const note::VNLRemoteSelectionChange&) { handleRemoteSelectionChange(); });
    observe<note::VNLSelectedKeysetChange, note::VNLSelectedLayerChange>(
        [this](const auto&) { handleKeysetOrLayerChange(); });
    observe<note::VNLShowUserNameChange>(
        [this](const note::VNLShowUserNameChange&) { handleControlUserNameChange(); });
    observe<note::VNLLockStateChange>([this](const note::VNLLockStateChange& posted) {
        if (auto* lock = outlet<ImageStateButton>("lockButton")) {
            // The lock button shows the posted state; without that outlet the notification is
            // ignored.
            lock->setState(posted.locked);
        }
    });
}

void TesselKyController::windowDidLoad() {
    PictureWindow& window = *pictureWindow();
    for (SurfaceView* view : window.views()) {
        auto* found = dynamic_cast<GroupSelectorButton*>(view);
        // Only selectors tagged 0 to kButtonsPerBank - 1 fit the array; others are left out of
        // selector lookups.
        if (found && found->tag() >= 0 && found->tag() < kButtonsPerBank) {
            selectors_[static_cast<std::size_t>(found->tag())] = found;
            // A picture alone says nothing to a screen reader.
            found->setAccessibleName(QObject::tr("Group selector %1").arg(found->tag() + 1));
        }
    }
    // The sheets are made on the loaded window, so they exist only from here on.
    createSheet_ = std::make_unique<CreateGroupSheet>(&window);
    copySheet_ = std::make_unique<ButtonCopySheet>(&window);
    window.raise();
    window.activateWindow();
}

// ---- Clicks -------------------------------------------------------------

void TesselKyController::handleVNLControlMatrix(const CellMatrix& matrix) {
    if (const auto cell = matrix.selectedTag()) {
        // The cell's tag is the index and the matrix's tag is the group.
        handleVNLControl(*cell, matrix.tag());
    }
}

void TesselKyController::handleVNLControl(std::int64_t index, std::int64_t group) {
    // Groups not handled below keep the on-screen index unchanged.
    std::int64_t data = index;
    if (group == kLcdKeys) {
        // LCD keys are counted over all banks; for example, if a bank held 8 keys, key 2 in bank 3
        // would be control 26.
        data = index + kButtonsPerBank * bank_;
    } else if (group == kFButtonsLeft || group == kFButtonsRight) {
        // An F button picks a parameter bank: the mark moves, followers are told, and the unit
        // gets the message when a messenger exists. The index itself is sent on unchanged.
        highlightParamBankLabel(index);
        postParamBankChange<note::VNLTesselKyParamBankChange>();
        if (auto* messenger = master().tesselMessenger()) {
            messenger->sendChangeTesselKyParamBankMessage(static_cast<std::uint32_t>(index));
        }
    } else if (group == kParamButtons) {
        // A parameter button picks an action bank within the current parameter bank and is sent as
        // a control counted over all parameter banks.
        actionBank_ = index;
        data = index + kActionBanksPerParamBank * paramBank_;
        postParamBankChange<note::VNLTesselKyParamBankChange>();
        if (auto* messenger = master().tesselMessenger()) {
            messenger->sendChangeTesselKyActionBankMessage(static_cast<std::uint32_t>(index));
        }
    } else if (group == kActionButtons) {
        // Action buttons count over both banks: first paramBank_ whole parameter banks of actions,
        // then actionBank_ banks of kActionsPerBank. For example, with 4 action banks of 8, index
        // 3 in parameter bank 1 and action bank 2 gives 3 + 32 + 16 = 51.
        data = index + kActionBanksPerParamBank * kActionsPerBank * paramBank_ +
               kActionsPerBank * actionBank_;
    }
    // Every click ends here, F and parameter buttons included, after the bank state has been
    // updated.
    master().handleVNLControl(data, group);
}

void TesselKyController::radioControllerChangedState(RadioController& controller,
                                                     std::int64_t value) {
    const std::int64_t index = value & ImageStateButton::kControlMask;
    // The value packs the index into the bits below kControlBits and the group above them,
    // narrowed to 32 bits.
    const std::int64_t group = static_cast<std::int32_t>(value >> ImageStateButton::kControlBits);
    if (&controller == outlet<RadioController>("buttonRadioController")) {
        handleVNLControl(index, group);
    } else if (&controller == outlet<RadioController>("lcdRadioController")) {
        handleDisplay(index, group);
    }
}

void TesselKyController::handleDisplay(std::int64_t displayIndex, std::int64_t displayGroup) {
    // Only key display groups are banked; their on-screen index is moved into the shown bank
    // before the layout maps it.
    if (displayGroup >= kFirstKeyDisplays && displayGroup <= kLastKeyDisplays) {
        displayIndex += kButtonsPerBank * bank_;
    }
    if (const auto address = master().constantServer().onscreenDisplayGroupToDataDisplayGroup(
            displayGroup, displayIndex)) {
        master().handleDisplay(address->index, address->group);
    }
}

void TesselKyController::handleButtonDisplays(const CellMatrix& matrix) {
    const auto cell = matrix.selectedTag();
    const auto address =
        cell ? master().constantServer().onscreenDisplayGroupToDataDisplayGroup(matrix.tag(), *cell)
             : std::nullopt;
    if (address) {
        // The bank offset is added to the data index the layout gives back.
        master().handleDisplay(address->index + kButtonsPerBank * bank_, address->group);
    }
}

void TesselKyController::handleTesselKyBank(const CellMatrix& matrix) {
    const auto chosen = matrix.selectedTag();
    if (!chosen) {
        return;
    }
    // The picked selectors of the bank being left are switched off first, since the same selector
    // buttons serve every bank.
    for (const std::int64_t position : picked_[static_cast<std::size_t>(bank_)]) {
        if (GroupSelectorButton* shown = selector(position)) {
            shown->setState(false);
        }
    }
    setBank(*chosen);
    updateGroupSelectors();
    if (auto* messenger = master().tesselMessenger()) {
        // The unit is sent the chosen bank even when setBank ignored it as already shown or out of
        // range.
        messenger->sendChangeTesselKyBankMessage(static_cast<std::uint32_t>(*chosen));
    }
}

// ---- Banks --------------------------------------------------------------

void TesselKyController::setBank(std::int64_t bank) {
    // The bank already shown, or one outside 0 to kBanks - 1, changes nothing and posts nothing.
    if (bank == bank_ || bank < 0 || bank >= kBanks) {
        return;
    }
    bank_ = bank;
    if (auto* selectorMatrix = outlet<BankSelectMatrix>("bankSelectorMatrix")) {
        selectorMatrix->setBank(bank_);
    }
    // The controller's selected bank is set before the selection is moved into it, and the bank
    // notification goes out last, after the new selection.
    master().setSelectedBank(bank_);
    carrySelectionIntoBank();
    postBank();
}

void TesselKyController::carrySelectionIntoBank() {
    std::int64_t display = 0;
    std::int64_t displayGroup = 0;
    master().selectedDisplay(display, displayGroup);
    // A selected key display keeps its place and moves into the new bank; for example, with 8 per
    // bank, display 10 moves to 2 + 8 × bank_.
    if (master().displaySelected() && displayGroup == kKeyDisplaysData) {
        master().handleDisplay(display % kButtonsPerBank + kButtonsPerBank * bank_,
                               kKeyDisplaysData);
    } else if (master().selectedGroup() == kLcdKeys) {
        master().handleVNLControl(
            master().selectedControl() % kButtonsPerBank + kButtonsPerBank * bank_, kLcdKeys);
    }
}

void TesselKyController::postBank() {
    // Posted with this window as sender; followers such as the banked LCD buttons take the bank
    // from it.
    master().notifications().post(note::VNLLanternBankChange{bank_}, this);
}

template <shell::NotificationType N>
void TesselKyController::postParamBankChange() {
    master().notifications().post(N{}, this);
}

void TesselKyController::highlightParamBankLabel(std::int64_t paramBank) {
    // Nothing changes when the bank is already marked, so the marked label is not cleared.
    if (paramBank == paramBank_) {
        return;
    }
    if (auto* old = outlet<QLabel>(paramBankLabelName(paramBank_))) {
        old->clear();
    }
    paramBank_ = paramBank;
    if (auto* marked = outlet<QLabel>(paramBankLabelName(paramBank_))) {
        marked->setText(kParamBankMark);
    }
}

void TesselKyController::updateParamBankLabels() {
    // Redraws every label, marking only paramBank_ and clearing the rest.
    for (std::int64_t i = 0; i < kParamBanks; ++i) {
        if (auto* label = outlet<QLabel>(paramBankLabelName(i))) {
            label->setText(i == paramBank_ ? kParamBankMark : "");
        }
    }
}

// ---- Following the application -------------------------------------------

void TesselKyController::handleRemoteSelectionChange() {
    const std::int64_t group = master().selectedGroup();
    const std::int64_t control = master().selectedControl();
    if (group == kLcdKeys) {
        // A remote LCD key selection brings its bank into view; for example, with 8 per bank,
        // control 19 shows bank 2.
        setBank(control / kButtonsPerBank);
    } else if (group == kBankButtons) {
        // The unit changed its bank itself: show it and carry the selection
        // along whatever bank was shown.
        const std::int64_t before = bank_;
        setBank(control);
        // When the bank was already shown, setBank did nothing, so the selection is carried and
        // the bank posted here anyway.
        if (before == bank_) {
            carrySelectionIntoBank();
            postBank();
        }
        // The bank selector is set again in both cases, including when setBank returned early.
        if (auto* selectorMatrix = outlet<BankSelectMatrix>("bankSelectorMatrix")) {
            selectorMatrix->setBank(bank_);
        }
    } else if (group == kFButtonsLeft || group == kFButtonsRight) {
        highlightParamBankLabel(control);
        postParamBankChange<note::VNLTesselKyParamBankChange>();
    } else if (group == kParamButtons) {
        // The parameter button's control is counted over all parameter banks: the quotient is the
        // parameter bank and the remainder the action bank. For example, with 4 action banks each,
        // control 9 gives parameter bank 2 and action bank 1.
        highlightParamBankLabel(control / kActionBanksPerParamBank);
        actionBank_ = control % kActionBanksPerParamBank;
        postParamBankChange<note::VNLTesselKyRemoteActionBankChange>();
    }
}

void TesselKyController::handleKeysetOrLayerChange() {
    updateParamBankLabels();
    // Selectors are cleared and then drawn again for the new keyset or layer.
    deselectAllGroupSelectors();
    updateGroupSelectors();
    if (auto* layers = outlet<CellMatrix>("layerSelector")) {
        layers->deselectCurrentCell();
        // The cell for the selected layer is lit; when no cell has that tag, none stays selected.
        if (layers->selectCellWithTag(master().selectedLayer())) {
            layers->selectedCell()->setState(true);
        }
    }
    showKeyset();
    master().updateTesselKyGroupMenus();
}

void TesselKyController::showKeyset() {
    const app::TesselKeyset* keyset = model() ? model()->selectedTesselKeyset() : nullptr;
    if (auto* name = outlet<QLabel>("keysetName")) {
        // A keyset without a name, or no keyset, shows empty text.
        name->setText(QString::fromStdString(keyset ? keyset->name().value_or("") : ""));
    }
    if (auto* icon = outlet<QLabel>("keysetIcon")) {
        QPixmap own;
        if (keyset && !keyset->icon().empty()) {
            own.loadFromData(keyset->icon().data(), static_cast<uint>(keyset->icon().size()));
        }
        // The generic icon is shown when the keyset has no icon or its data does not load as a
        // picture.
        icon->setPixmap(own.isNull() ? master().genericIcon() : own);
    }
}

void TesselKyController::handleControlUserNameChange() {
    const std::int64_t group = master().selectedGroup();
    // Only a user name change while an F button group is selected, and not a display, makes the
    // parameter bank followers redraw.
    if (!master().displaySelected() && (group == kFButtonsLeft || group == kFButtonsRight)) {
        postParamBankChange<note::VNLTesselKyParamBankChange>();
    }
}

}  // namespace vnl::surface
