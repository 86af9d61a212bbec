/*
 * Keeps one multi-colour LCD button in step with the controller. Selection notifications light it
 * or put it out, and colour notifications and layer or keyset changes swap its on and off
 * pictures. For the banked button, bank changes re-read the colours of the control at its place in
 * the new bank. That button compares controls by their place within a bank of kLcdButtonsPerBank,
 * so bank_ must hold the shown bank before showLayer or isEditOfButton run.
 */
#include "app/windows/LcdRadioButtonFollower.h"

#include "app/shell/VNLNotifications.h"
#include "app/surface/kit/ImageCatalog.h"

namespace vnl::surface {

namespace note = shell::notification;

LcdRadioButtonFollower::LcdRadioButtonFollower(const FollowContext& context,
                                               ImageStateButton& button, bool inBanks)
    : Follower(context), button_(button), inBanks_(inBanks) {
    observe<note::VNLRemoteSelectionChange, note::VNLSelectionChange>(
        [this](const auto& info) { followSelection(info.group, info.control); });
    observe<note::VNLSelectedGroupChange>([this](const auto&) {
        // A group change elsewhere only puts the button out; a later selection notification lights
        // it again.
        if (selectedGroup() != button_.groupID()) {
            button_.setState(false);
        }
    });
    observe<note::VNLDisplaySelectionChange, note::VNLRemoteDisplaySelectionChange>(
        [this](const auto&) { button_.setState(false); });
    observe<note::VNLDispColorChange>([this](const note::VNLDispColorChange& info) {
        showColor(info.group, info.control, true, info.color);
    });
    observe<note::VNLDispOffColorChange>([this](const note::VNLDispOffColorChange& info) {
        showColor(info.group, info.control, false, info.color);
    });
    observe<note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange>(
        [this](const auto&) { showLayer(); });
    if (inBanks_) {
        observe<note::VNLLanternBankChange>([this](const note::VNLLanternBankChange& info) {
            // lcdBankOf gives nothing for a bank the LCD keys do not have; the shown bank and the
            // pictures then stay as they are.
            if (const auto bank = lcdBankOf(info.bank)) {
                bank_ = *bank;
                showLayer();
            }
        });
    }
}

void LcdRadioButtonFollower::followSelection(std::int64_t group, std::int64_t control) {
    if (!inBanks_) {
        button_.followSelection(group, control);
        return;
    }
    if (selectedGroup() != button_.groupID()) {
        button_.setState(false);
        return;
    }
    // Whatever bank is shown, the selected control is reduced to its place in a bank; for example,
    // if a bank held 8 buttons, control 19 would light place 3.
    button_.followSelection(group, control % kLcdButtonsPerBank);
}

bool LcdRadioButtonFollower::isEditOfButton(std::int64_t group, std::int64_t control) const {
    // Negative controls are turned away first, since in C++ -1 / n is 0 and -1 % n is -1, which
    // would match bank 0 at a negative place.
    if (control < 0) {
        return false;
    }
    if (!inBanks_) {
        return button_.matchesGroup(group, control);
    }
    // An edit counts only when it falls in the bank shown and its place in that bank matches the
    // button.
    return control / kLcdButtonsPerBank == bank_ &&
           button_.matchesGroup(group, control % kLcdButtonsPerBank);
}

void LcdRadioButtonFollower::showColor(std::int64_t group, std::int64_t control, bool on,
                                       std::int64_t color) {
    if (isEditOfButton(group, control)) {
        setPicture(on, color);
    }
}

void LcdRadioButtonFollower::showLayer() {
    // The button's on-screen group and index become a data address; a button the layout cannot map
    // keeps its pictures.
    auto address =
        model().layout().onscreenGroupToDataGroup(button_.groupID(), button_.controlIndex());
    if (!address) {
        return;
    }
    if (inBanks_) {
        // The on-screen index is a place in a bank, so the shown bank's offset turns it into the
        // control counted over all banks.
        address->index += bank_ * kLcdButtonsPerBank;
    }
    if (const auto colors = model().lcdColors(*address)) {
        setPicture(true, colors->on);
        setPicture(false, colors->off);
    }
}

void LcdRadioButtonFollower::setPicture(bool on, std::int64_t color) {
    const std::string name = SurfaceModel::lcdButtonPicture(on, color);
    // A colour with no matching picture in the button's image set is skipped, so the current
    // picture stays.
    if (!button_.images().contains(name)) {
        return;
    }
    // The on picture goes to the alternate image, shown while the button is on; the off picture
    // becomes the normal image.
    if (on) {
        button_.setAlternateImage(name);
    } else {
        button_.setImage(name);
    }
}

}  // namespace vnl::surface
