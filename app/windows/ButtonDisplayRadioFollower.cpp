#include "app/windows/ButtonDisplayRadioFollower.h"

#include "app/shell/VNLNotifications.h"
#include "app/windows/ButtonDisplayContent.h"

namespace vnl::surface {

namespace note = shell::notification;
namespace key = shell::info;

ButtonDisplayRadioFollower::ButtonDisplayRadioFollower(const FollowContext& context,
                                                       ImageStateButton& button, bool inBanks)
    : Follower(context), button_(button), inBanks_(inBanks) {
    observe(
        {note::VNLSelectionChange, note::VNLRemoteSelectionChange, note::VNLSelectedGroupChange},
        [this](const shell::UserInfo&) { button_.setState(false); });
    observe({note::VNLDisplaySelectionChange},
            [this](const shell::UserInfo& info) { followDisplaySelection(info); });
    observe({note::VNLRemoteDisplaySelectionChange},
            [this](const shell::UserInfo& info) { followRemoteEdit(info); });
    observe({note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange},
            [this](const shell::UserInfo&) { show(); });
    observe({note::VNLEmulChg}, [this](const shell::UserInfo&) { showEmulationLabel(); });
    observe({note::VNLShowUserNameChange},
            [this](const shell::UserInfo& info) { showUserName(info); });
    if (inBanks_) {
        observe({note::VNLLanternBankChange}, [this](const shell::UserInfo& info) {
            if (const auto bank = lcdBankOf(info)) {
                bank_ = *bank;
                show();
            }
        });
    }
}

std::optional<app::DataAddress> ButtonDisplayRadioFollower::address() const {
    auto found = model().layout().onscreenDisplayGroupToDataDisplayGroup(button_.groupID(),
                                                                         button_.controlIndex());
    if (found && inBanks_) {
        found->index += bank_ * kLcdButtonsPerBank;
    }
    return found;
}

void ButtonDisplayRadioFollower::show() {
    if (const auto shown = address()) {
        ButtonDisplayContent::of(model().display(*shown)).showOn(button_);
    }
}

void ButtonDisplayRadioFollower::followDisplaySelection(const shell::UserInfo& info) {
    const auto group = info.integer(key::VNLGroupID);
    const auto index = info.integer(key::VNLControlIndex);
    const auto own = model().layout().onscreenDisplayGroupToDataDisplayGroup(
        button_.groupID(), button_.controlIndex());
    if (!group || !index || !own) {
        button_.setState(false);
        return;
    }
    // A selection in another bank of the 24-channel unit leaves it as it is.
    if (inBanks_ && *index / kLcdButtonsPerBank != bank_) {
        return;
    }
    const std::int64_t chosen = inBanks_ ? *index % kLcdButtonsPerBank : *index;
    if (own->group != *group || own->index != chosen) {
        button_.setState(false);
    }
}

void ButtonDisplayRadioFollower::followRemoteEdit(const shell::UserInfo& info) {
    const auto group = info.integer(key::VNLGroupID);
    const auto index = info.integer(key::VNLControlIndex);
    const auto onscreen =
        group && index
            ? model().layout().modelDataDisplayGroupIDToOnscreenDisplayGroup(*group, *index)
            : std::nullopt;
    if (onscreen && onscreen->group == button_.groupID() &&
        onscreen->control == button_.controlIndex()) {
        show();
    } else {
        button_.setState(false);
    }
}

void ButtonDisplayRadioFollower::showEmulationLabel() {
    const auto shown = address();
    const auto label =
        shown ? ButtonDisplayContent::emulationLabel(model().display(*shown)) : std::nullopt;
    if (label) {
        button_.setText(*label);
    }
}

void ButtonDisplayRadioFollower::showUserName(const shell::UserInfo& info) {
    const app::VNLControl* changed = info.control(key::VNLControlObject);
    const auto shown = address();
    const auto text =
        changed && shown ? model().userNameTextForMatrixCell(*changed, *shown) : std::nullopt;
    if (text) {
        button_.setText(QString::fromStdString(*text));
    }
}

}  // namespace vnl::surface
