#include "app/windows/Follower.h"

#include "VNLCommon/ControlGroups.h"
#include "app/shell/VNLController.h"
#include "app/shell/VNLNotifications.h"

namespace vnl::surface {

Follower::Follower(const FollowContext& context) : context_(context) {}

void Follower::observe(std::initializer_list<const char*> names, const Handler& handler) {
    for (const char* name : names) {
        observations_.push_back(context_.notifications.addObserver(
            name, [handler](const shell::Notification& posted) { handler(posted.userInfo); }));
    }
}

void Follower::showRenamedCells(CellMatrix& matrix, const shell::UserInfo& info,
                                const CellAddress& addressOf, const CellText& show) const {
    const app::VNLControl* changed = info.control(shell::info::VNLControlObject);
    if (!changed) {
        return;
    }
    for (std::size_t i = 0; i < matrix.cellCount(); ++i) {
        MatrixCell& cell = *matrix.cellAtIndex(i);
        const auto address = addressOf(cell);
        const auto text =
            address ? model().userNameTextForMatrixCell(*changed, *address) : std::nullopt;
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

std::optional<std::int64_t> Follower::lcdBankOf(const shell::UserInfo& info) {
    constexpr std::int64_t kBanks = common::kMaxPerGroup / kLcdButtonsPerBank;
    const auto bank = info.integer(shell::info::VNLBank);
    if (!bank || *bank < 0 || *bank >= kBanks) {
        return std::nullopt;
    }
    return bank;
}

}  // namespace vnl::surface
