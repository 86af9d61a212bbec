#include "app/windows/LcdRadioButtonFollower.h"

#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/ImageCatalog.h"

namespace vnl::surface {

namespace note = shell::notification;
namespace key = shell::info;

LcdRadioButtonFollower::LcdRadioButtonFollower(const FollowContext& context,
                                               ImageStateButton& button, bool inBanks)
    : Follower(context), button_(button), inBanks_(inBanks) {
    observe({note::VNLRemoteSelectionChange, note::VNLSelectionChange},
            [this](const shell::UserInfo& info) { followSelection(info); });
    observe({note::VNLSelectedGroupChange}, [this](const shell::UserInfo&) {
        if (selectedGroup() != button_.groupID()) {
            button_.setState(false);
        }
    });
    observe({note::VNLDisplaySelectionChange, note::VNLRemoteDisplaySelectionChange},
            [this](const shell::UserInfo&) { button_.setState(false); });
    observe({note::VNLDispColorChange},
            [this](const shell::UserInfo& info) { showColor(info, true); });
    observe({note::VNLDispOffColorChange},
            [this](const shell::UserInfo& info) { showColor(info, false); });
    observe({note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange},
            [this](const shell::UserInfo&) { showLayer(); });
    if (inBanks_) {
        observe({note::VNLLanternBankChange}, [this](const shell::UserInfo& info) {
            if (const auto bank = lcdBankOf(info)) {
                bank_ = *bank;
                showLayer();
            }
        });
    }
}

void LcdRadioButtonFollower::followSelection(const shell::UserInfo& info) {
    const auto group = info.integer(key::VNLGroupID);
    const auto control = info.integer(key::VNLControlIndex);
    if (!group || !control) {
        return;
    }
    if (!inBanks_) {
        button_.followSelection(*group, *control);
        return;
    }
    if (selectedGroup() != button_.groupID()) {
        button_.setState(false);
        return;
    }
    button_.followSelection(*group, *control % kLcdButtonsPerBank);
}

bool LcdRadioButtonFollower::isEditOfButton(const shell::UserInfo& info) const {
    const auto group = info.integer(key::VNLGroupID);
    const auto control = info.integer(key::VNLControlIndex);
    if (!group || !control || *control < 0) {
        return false;
    }
    if (!inBanks_) {
        return button_.matchesGroup(*group, *control);
    }
    return *control / kLcdButtonsPerBank == bank_ &&
           button_.matchesGroup(*group, *control % kLcdButtonsPerBank);
}

void LcdRadioButtonFollower::showColor(const shell::UserInfo& info, bool on) {
    const auto color = info.integer(on ? key::VNLColor : key::VNLOffColor);
    if (color && isEditOfButton(info)) {
        setPicture(on, *color);
    }
}

void LcdRadioButtonFollower::showLayer() {
    auto address =
        model().layout().onscreenGroupToDataGroup(button_.groupID(), button_.controlIndex());
    if (!address) {
        return;
    }
    if (inBanks_) {
        address->index += bank_ * kLcdButtonsPerBank;
    }
    if (const auto colors = model().lcdColors(*address)) {
        setPicture(true, colors->on);
        setPicture(false, colors->off);
    }
}

void LcdRadioButtonFollower::setPicture(bool on, std::int64_t color) {
    const std::string name = SurfaceModel::lcdButtonPicture(on, color);
    if (!button_.images().contains(name)) {
        return;
    }
    if (on) {
        button_.setAlternateImage(name);
    } else {
        button_.setImage(name);
    }
}

}  // namespace vnl::surface
