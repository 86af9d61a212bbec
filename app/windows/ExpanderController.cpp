/*
 * Routes an expansion unit's window actions to the application controller with the bank offset
 * applied. actionNamed maps a selector string to a handler that casts the sender to a cell matrix;
 * strip clicks, bank choices and display clicks then add 8 × bank_ to the cell tag. bank_ is
 * shared by all handlers: the bank buttons and remote selections change it, and the bank labels
 * and bank selector are brought in line. Remote selections are observed only after awakeFromLayout
 * has run.
 */
#include "app/windows/ExpanderController.h"

#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/BankSelectMatrix.h"
#include "app/surface/kit/BankTextMatrix.h"
#include "app/windows/TesselSurfaceController.h"

namespace vnl::surface {

namespace note = shell::notification;

ExpanderController::ExpanderController(TesselSurfaceController& master, bool banked)
    : UnitWindowOwner(master, std::string(kAutosaveName)), banked_(banked) {}

SurfaceView::Action ExpanderController::actionNamed(std::string_view selector) {
    // Wraps a member handler so that it runs only when the sender is a CellMatrix; any other
    // sender does nothing.
    const auto onMatrix = [this](void (ExpanderController::*handler)(const CellMatrix&)) {
        return [this, handler](QObject& sender) {
            if (const auto* matrix = dynamic_cast<const CellMatrix*>(&sender)) {
                (this->*handler)(*matrix);
            }
        };
    };
    if (selector == "handleVNLControl:") {
        return onMatrix(&ExpanderController::handleVNLControl);
    }
    if (selector == "handleVNLBankSelect:") {
        return onMatrix(&ExpanderController::handleVNLBankSelect);
    }
    if (selector == "handleVNLDisplay:") {
        return [this](QObject& sender) {
            const auto* matrix = dynamic_cast<const CellMatrix*>(&sender);
            if (const auto cell = matrix ? matrix->selectedTag() : std::nullopt) {
                handleDisplay(*cell, matrix->tag());
            }
        };
    }
    // An unknown selector yields an empty action.
    return {};
}

void ExpanderController::awakeFromLayout() {
    observe<note::VNLRemoteSelectionChange>(
        [this](const note::VNLRemoteSelectionChange&) { handleRemoteSelectionChange(); });
}

bool ExpanderController::isChannelGroup(std::int64_t group) const {
    return master().constantServer().onscreenGroupContainsChannelControls(group);
}

void ExpanderController::handleVNLControl(const CellMatrix& matrix) {
    const auto cell = matrix.selectedTag();
    // A click with no selected cell, or in a group without channel controls, is dropped.
    if (!cell || !isChannelGroup(matrix.tag())) {
        return;
    }
    // Example: strip 3 in bank 2 selects channel 3 + 8 × 2 = 19.
    master().handleVNLControl(*cell + kChannelsPerBank * bank_, matrix.tag());
}

void ExpanderController::handleVNLBankSelect(const CellMatrix& matrix) {
    const auto chosen = matrix.selectedTag();
    // Choosing the bank already shown does nothing, so no notification is posted.
    if (!chosen || *chosen == bank_) {
        return;
    }
    bank_ = *chosen;
    showBankInLabels();
    master().setSelectedBank(bank_);
    const std::int64_t group = master().selectedGroup();
    if (isChannelGroup(group)) {
        // The selected channel keeps its strip and moves to the new bank: channel 19 (strip 3)
        // becomes 3 + 8 × 0 = 3 when bank 0 is chosen.
        master().handleVNLControl(
            master().selectedControl() % kChannelsPerBank + kChannelsPerBank * bank_, group);
    }
    // Posted last, once the labels, the master's bank and the moved selection already reflect the
    // new bank.
    master().notifications().post(note::VNLBankChange{bank_}, this);
}

void ExpanderController::handleRemoteSelectionChange() {
    // A unit of one bank keeps it: its strips are channels 1-8 only.
    if (!banked_ || !isChannelGroup(master().selectedGroup())) {
        return;
    }
    // Example: selected channel 19 lies in bank 19 / 8 = 2.
    const std::int64_t bank = master().selectedControl() / kChannelsPerBank;
    if (bank == bank_) {
        return;
    }
    bank_ = bank;
    // A missing outlet is skipped; only the outlets found are updated.
    if (auto* selector = outlet<BankSelectMatrix>("bankSelectorMatrix")) {
        selector->setBank(bank_);
    }
    showBankInLabels();
}

void ExpanderController::showBankInLabels() {
    for (const char* name : {"bankTextMatrix1", "bankTextMatrix2"}) {
        if (auto* labels = outlet<BankTextMatrix>(name)) {
            labels->setBank(bank_);
        }
    }
}

void ExpanderController::handleDisplay(std::int64_t displayIndex, std::int64_t displayGroup) {
    master().handleDisplay(displayIndex + kChannelsPerBank * bank_, displayGroup);
}

}  // namespace vnl::surface
