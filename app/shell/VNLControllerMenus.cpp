// VNLController: validation of the main menu and its commands.

#include <QWidget>

#include "app/model/VNLKeyset.h"
#include "app/model/VNLModelData.h"
#include "app/shell/VNLController.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace vnl::shell {

namespace {

// "Set All Controls to %@" items that depend on the keyset.
constexpr std::int64_t kSetAllToEmulation = 2;
// The Set All item tags that depend on the keyset. kSetAllToEmulation needs a mode other than
// kNoEmulation and kEmulationC. kSetAllToRawEthernet needs an Ethernet connection.
constexpr std::int64_t kSetAllToRawEthernet = 3;
constexpr std::uint64_t kNoEmulation = 0;
constexpr std::uint64_t kEmulationC = 3;
// Keyset items of keysets matched by bundle identifier carry this tag.
const std::uint32_t kUnknownSignature = plist::fourCCFromString("????");

std::string nameOf(const app::VNLKeyset& keyset) {
    return keyset.name().value_or("");
}

// A null window counts as not key.
bool isKeyWindow(const QWidget* window) {
    return window && window->isActiveWindow();
}

}  // namespace

// Fills the item's enabled state, check mark, title and tooltip, and returns whether it is
// enabled. locked refers to the selected keyset, false when there is none.
bool VNLController::validateMenuItem(MenuItem& item) const {
    const app::VNLKeyset* keyset = modelData_ ? modelData_->selectedKeyset() : nullptr;
    const bool locked = keyset && keyset->locked();
    switch (item.action) {
        case MenuAction::showInspector:
            // Also while it is shown behind other windows: it comes to the front.
            item.enabled = !inspector_ || !WindowMenus::isOnScreen(*inspector_) ||
                           !isKeyWindow(inspector_.get());
            break;
        case MenuAction::showSummary:
            item.enabled = true;
            // Checked while the summary is the active window.
            item.checked = isKeyWindow(summaryController_.get());
            break;
        case MenuAction::showMainWindow:
            item.enabled = true;
            item.checked = isKeyWindow(mainWindow_);
            break;
        case MenuAction::showPreferencePanel:
            // A sheet at a time.
            item.enabled = !sheetIsOpen();
            break;
        case MenuAction::attemptReconnect:
            // Reconnect is enabled only while disconnected.
            item.enabled = !connected_;
            break;
        case MenuAction::handleEndCapture:
            item.enabled = capturing_ && !locked;
            break;
        case MenuAction::handleExportKeyset:
            // Export, Delete and Set Owner are never offered for the keyset at index 0.
            item.enabled = selectedKeyset_ != 0;
            break;
        case MenuAction::undo:
            // Undo is disabled while the keyset it would change is locked, and the tooltip gets
            // the reason.
            item.enabled = undoManager_.canUndo() &&
                           !heldByALock(undoManager_.undoKeyset(), "undo", item.toolTip);
            item.title = undoManager_.undoMenuItemTitle();
            break;
        case MenuAction::redo:
            item.enabled = undoManager_.canRedo() &&
                           !heldByALock(undoManager_.redoKeyset(), "redo", item.toolTip);
            item.title = undoManager_.redoMenuItemTitle();
            break;
        case MenuAction::handleDefaultOneTouchRecord:
            item.enabled = !locked;
            item.checked = modelData_ && modelData_->oneTouchRecordDefault();
            break;
        default:
            // Other items depend on the selected keyset, and all are enabled when none is
            // selected.
            item.enabled = keyset ? validateKeysetItem(item, *keyset) : true;
            break;
    }
    return item.enabled;
}

// A locked keyset changes by no road: the undo or redo that would change it
// waits until it is unlocked, and its item says so.
bool VNLController::heldByALock(std::optional<std::int64_t> keyset, const char* step,
                                std::string& why) const {
    // With no keyset index or no model, nothing holds the step.
    const app::VNLKeyset* changed =
        keyset && modelData_ ? modelData_->keysetAtIndex(*keyset) : nullptr;
    if (!changed || !changed->locked()) {
        return false;
    }
    // For example: "The Mixer keyset is locked: unlock it to undo this."
    why = "The " + nameOf(*changed) + " keyset is locked: unlock it to " + step + " this.";
    return true;
}

// The items that read or name the selected keyset.
bool VNLController::validateKeysetItem(MenuItem& item, const app::VNLKeyset& keyset) const {
    const bool locked = keyset.locked();
    const std::string name = nameOf(keyset);
    switch (item.action) {
        case MenuAction::handleEmulationMenu:
            // The item whose tag equals the current mode is checked. All emulation items are
            // disabled while the keyset is locked.
            item.checked = static_cast<std::uint64_t>(item.tag) == keyset.emulationMode();
            return !locked;
        case MenuAction::handleSetAllMenuItems:
            if (locked) {
                return false;
            }
            if (item.tag == kSetAllToEmulation) {
                return keyset.emulationMode() != kNoEmulation &&
                       keyset.emulationMode() != kEmulationC;
            }
            if (item.tag == kSetAllToRawEthernet) {
                return keyset.connectViaEthernet();
            }
            return true;
        case MenuAction::handleKeysetsMenu:
            // Signature-tagged items are checked by signature. Items tagged unknown are checked by
            // title, but only when the selected keyset is itself told apart by bundle identifier.
            if (item.tag != kUnknownSignature) {
                item.checked = item.tag == keyset.signature();
            } else if (keyset.signature() != 0 && keyset.signature() != kUnknownSignature) {
                item.checked = false;
            } else {
                item.checked = item.title == name;
            }
            return true;
        case MenuAction::handleSetOneTouchRecord:
            item.checked = keyset.oneTouchRecord();
            return true;
        case MenuAction::showAppPortPanel:
            item.title = "Set Ethernet Port for " + name + " Keyset…";
            return !sheetIsOpen();
        case MenuAction::handleLockUnlockMenu:
            // The title reads "Unlock Mixer keyset" when the keyset is locked and "Lock Mixer
            // keyset" when it is not.
            item.title = std::string(locked ? "Unl" : "L") + "ock " + name + " keyset";
            return true;
        case MenuAction::handlePasteKeyset:
            item.title = "Paste to " + name + " keyset";
            // Paste also needs keyset data on the clipboard.
            return !locked && clipboardHasKeyset();
        case MenuAction::handleClearKeyset:
            item.title = "Clear " + name + " keyset";
            return !locked;
        case MenuAction::handleDeleteKeyset:
            item.title = "Delete " + name + " keyset";
            return selectedKeyset_ != 0 && !locked;
        case MenuAction::handleCopyKeyset:
            item.title = "Copy " + name + " keyset";
            return true;
        case MenuAction::handleOwnerMenu:
            return validateOwnerItem(item, keyset);
        default:
            return true;
    }
}

bool VNLController::validateOwnerItem(MenuItem& item, const app::VNLKeyset& keyset) const {
    // With no owner, the item offers to make the selected keyset the owner.
    if (!modelData_->controlSurfaceHasOwnerKeyset()) {
        item.title = "Set " + nameOf(keyset) + " as Control Surface Owner";
        return selectedKeyset_ != 0;
    }
    std::int64_t owner = -1;
    // The owner keyset is looked up by bundle identifier first, then by signature.
    if (const auto& bundleID = modelData_->ownerKeysetBundleID()) {
        owner = modelData_->indexOfKeysetWithBundleID(*bundleID);
    }
    if (owner < 0) {
        owner = modelData_->indexOfKeysetWithSignature(modelData_->ownerKeysetSignature());
    }
    const app::VNLKeyset* ownerKeyset = modelData_->keysetAtIndex(owner);
    // A recorded owner that matches no keyset disables the item.
    if (!ownerKeyset) {
        return false;
    }
    item.title = "Remove " + nameOf(*ownerKeyset) + " as Control Surface Owner";
    return true;
}

void VNLController::performMenuAction(MenuAction action, std::int64_t tag) {
    // The item starts enabled and unchecked with an empty title, and validation may disable it.
    MenuItem item{action, tag, {}, true, false};
    if (validateMenuItem(item)) {
        // Commands run this way pass the same checks as the menu, lock rules included.
        runMenuAction(action, tag);
    }
}

void VNLController::runMenuAction(MenuAction action, std::int64_t tag) {
    switch (action) {
        case MenuAction::showInspector:
            showInspector();
            break;
        case MenuAction::showMainWindow:
            showMainWindow();
            break;
        case MenuAction::showSummary:
            showSummary();
            break;
        case MenuAction::showAboutBox:
            showAboutBox();
            break;
        case MenuAction::handleInstall:
            handleInstall();
            break;
        case MenuAction::handleUninstall:
            handleUninstall();
            break;
        case MenuAction::showPreferencePanel:
            showPreferencePanel();
            break;
        case MenuAction::showAppPortPanel:
            showAppPortPanel();
            break;
        case MenuAction::attemptReconnect:
            attemptReconnect();
            break;
        case MenuAction::handleEndCapture:
            handleEndCapture();
            break;
        case MenuAction::handlePeripheralsMenus:
            handlePeripheralsMenus(tag);
            break;
        case MenuAction::undo:
            undoManager_.undo();
            break;
        case MenuAction::redo:
            undoManager_.redo();
            break;
        case MenuAction::handleNewKeyset:
            handleNewKeyset();
            break;
        case MenuAction::handleImportKeyset:
            handleImportKeyset();
            break;
        case MenuAction::handleExportKeyset:
            handleExportKeyset();
            break;
        case MenuAction::handleCopyKeyset:
            handleCopyKeyset();
            break;
        case MenuAction::handlePasteKeyset:
            handlePasteKeyset();
            break;
        case MenuAction::handleClearKeyset:
            handleClearKeyset();
            break;
        case MenuAction::handleDeleteKeyset:
            handleDeleteKeyset();
            break;
        case MenuAction::handleLockUnlockMenu:
            handleLockUnlockMenu();
            break;
        case MenuAction::handleOwnerMenu:
            handleOwnerMenu();
            break;
        case MenuAction::handleSetOneTouchRecord:
            handleSetOneTouchRecord();
            break;
        case MenuAction::handleDefaultOneTouchRecord:
            handleDefaultOneTouchRecord();
            break;
        case MenuAction::handleSetAllMenuItems:
            handleSetAllMenuItems(tag);
            break;
        case MenuAction::handleEmulationMenu:
            handleEmulationMenu(tag);
            break;
        default:
            // An action with no command here is logged and ignored.
            log::error("menu: no command for item %d", static_cast<int>(action));
            break;
    }
}

}  // namespace vnl::shell
