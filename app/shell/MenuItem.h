#pragma once
// A main-menu item as menu validation sees it: the command it runs, its tag,
// its title, and whether it is enabled and ticked. The Qt menus are mapped to
// and from it, so the validation rules are plain code.

#include <cstdint>
#include <string>

namespace vnl::shell {

// The commands of the main menu, by the operation they call.
enum class MenuAction {
    showInspector,
    showMainWindow,
    showSummary,
    showAboutBox,
    showPreferencePanel,
    showAppPortPanel,
    attemptReconnect,
    handleEndCapture,
    handlePeripheralsMenus,
    handleEmulationMenu,
    handleSetAllMenuItems,
    handleKeysetsMenu,
    handleExportKeyset,
    handleSetOneTouchRecord,
    handleDefaultOneTouchRecord,
    handleLockUnlockMenu,
    handlePasteKeyset,
    handleClearKeyset,
    handleDeleteKeyset,
    handleCopyKeyset,
    handleOwnerMenu,
    handleNewKeyset,
    handleImportKeyset,
    undo,
    redo,
    handleInstall,
    handleUninstall,
    // The product's commands.
    reverseRBButtons,
    showExpander,
    showKDW,
    showKDW2,
    showKy,
    handleAddToGroupMenu,
    handleDeleteGroupMenu,
    handleSelectGroupMenu,
    handleTesselKyMenuItems,
};

struct MenuItem {
    MenuAction action = MenuAction::showMainWindow;
    std::int64_t tag = 0;
    std::string title{};
    bool enabled = true;
    bool checked = false;
    // Said where the pointer rests on the item: why it is greyed, where
    // that is not plain to see.
    std::string toolTip{};
};

}  // namespace vnl::shell
