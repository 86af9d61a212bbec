/*
 * Keeps one LCD-button display, drawn as a single button, in step with the application's
 * notifications. The constructor wires each notification to a handler. address() maps the button's
 * on-screen group and control to a data display, adding bank_ × 24 when the button counts over
 * banks; show, the emulation label and the user-name text all read the display through it. bank_
 * is the state shared between the bank handler and address(), so the bank is stored before show()
 * reads it. Control and group selections, and selections of other displays, turn the button off.
 */
#include "app/windows/ButtonDisplayRadioFollower.h"

#include "app/shell/VNLNotifications.h"
#include "app/windows/ButtonDisplayContent.h"

namespace vnl::surface {

namespace note = shell::notification;

ButtonDisplayRadioFollower::ButtonDisplayRadioFollower(const FollowContext& context,
                                                       ImageStateButton& button, bool inBanks)
    : Follower(context), button_(button), inBanks_(inBanks) {
    // Any control or group selection turns the button off whatever was selected; the generic
    // lambda ignores the notification's contents.
    observe<note::VNLSelectionChange, note::VNLRemoteSelectionChange, note::VNLSelectedGroupChange>(
        [this](const auto&) { button_.setState(false); });
    observe<note::VNLDisplaySelectionChange>(
        [this](const note::VNLDisplaySelectionChange& info) { followDisplaySelection(info); });
    observe<note::VNLRemoteDisplaySelectionChange>(
        [this](const note::VNLRemoteDisplaySelectionChange& info) { followRemoteEdit(info); });
    observe<note::VNLSelectedLayerChange, note::VNLSelectedKeysetChange>(
        [this](const auto&) { show(); });
    observe<note::VNLEmulChg>([this](const auto&) { showEmulationLabel(); });
    observe<note::VNLShowUserNameChange>(
        [this](const note::VNLShowUserNameChange& info) { showUserName(info); });
    // Only a banked button follows the lantern bank; for the others address() adds no offset
    // anyway.
    if (inBanks_) {
        observe<note::VNLLanternBankChange>([this](const note::VNLLanternBankChange& info) {
            // lcdBankOf rejects a bank outside the 24-channel unit's range, so such a bank neither
            // changes bank_ nor redraws.
            if (const auto bank = lcdBankOf(info.bank)) {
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
        // Example: a data index of 3 shown in bank 2 becomes 3 + 2 × 24 = 51.
        found->index += bank_ * kLcdButtonsPerBank;
    }
    return found;
}

void ButtonDisplayRadioFollower::show() {
    if (const auto shown = address()) {
        ButtonDisplayContent::of(model().display(*shown)).showOn(button_);
    }
}

void ButtonDisplayRadioFollower::followDisplaySelection(
    const shell::notification::VNLDisplaySelectionChange& info) {
    // The address is taken without the bank offset; the bank is checked separately by dividing the
    // selected display.
    const auto own = model().layout().onscreenDisplayGroupToDataDisplayGroup(
        button_.groupID(), button_.controlIndex());
    // A button without a data display is never the selected one.
    if (!own) {
        button_.setState(false);
        return;
    }
    // A selection in another bank of the 24-channel unit leaves it as it is.
    if (inBanks_ && info.display / kLcdButtonsPerBank != bank_) {
        return;
    }
    const std::int64_t chosen = inBanks_ ? info.display % kLcdButtonsPerBank : info.display;
    if (own->group != info.group || own->index != chosen) {
        button_.setState(false);
    }
}

void ButtonDisplayRadioFollower::followRemoteEdit(
    const shell::notification::VNLRemoteDisplaySelectionChange& info) {
    const auto onscreen =
        model().layout().modelDataDisplayGroupIDToOnscreenDisplayGroup(info.group, info.display);
    // Only a remote edit of this very button's display redraws it; any other remote edit turns the
    // button off.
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
    // With no display, or no emulation label for it, the button keeps its current text.
    if (label) {
        button_.setText(*label);
    }
}

void ButtonDisplayRadioFollower::showUserName(
    const shell::notification::VNLShowUserNameChange& info) {
    const app::VNLControl* changed = info.controlObject;
    const auto shown = address();
    // The text needs both the renamed control and a data address; when the model gives no text for
    // the pair, the button's text stays.
    const auto text =
        changed && shown ? model().userNameTextForMatrixCell(*changed, *shown) : std::nullopt;
    if (text) {
        button_.setText(QString::fromStdString(*text));
    }
}

}  // namespace vnl::surface
