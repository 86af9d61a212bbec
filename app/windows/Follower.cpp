/*
 * Holds the context every follower reads and the observations it owns. Selection queries go to the
 * controller at call time, and showRenamedCells walks a matrix for cells whose display names a
 * renamed control.
 */
#include "app/windows/Follower.h"

#include "VNLCommon/ControlGroups.h"
#include "app/shell/VNLController.h"

namespace vnl::surface {

Follower::Follower(const FollowContext& context) : context_(context) {}

void Follower::showRenamedCells(CellMatrix& matrix, const app::VNLControl* changed,
                                const CellAddress& addressOf, const CellText& show) const {
    // A change without a control object touches no cell.
    if (!changed) {
        return;
    }
    for (std::size_t i = 0; i < matrix.cellCount(); ++i) {
        MatrixCell& cell = *matrix.cellAtIndex(i);
        const auto address = addressOf(cell);
        const auto text =
            address ? model().userNameTextForMatrixCell(*changed, *address) : std::nullopt;
        // Cells without an address, or whose display does not name the control, keep their text.
        if (text) {
            show(cell, QString::fromStdString(*text));
        }
    }
}

std::int64_t Follower::selectedGroup() const {
    return context_.controller.selectedGroup();
}

std::int64_t Follower::selectedControl() const {
    return context_.controller.selectedControl();
}

std::optional<std::int64_t> Follower::lcdBankOf(std::int64_t bank) {
    // Banks are counted from 0 up to kMaxPerGroup / 24; a negative bank, or one at or past that
    // count, gives nullopt.
    constexpr std::int64_t kBanks = common::kMaxPerGroup / kLcdButtonsPerBank;
    if (bank < 0 || bank >= kBanks) {
        return std::nullopt;
    }
    return bank;
}

}  // namespace vnl::surface
