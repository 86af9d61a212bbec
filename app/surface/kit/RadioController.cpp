/*
 * Keeps one integer value for a group of ImageStateButtons. Each added button's action goes to
 * handleRadioButtons. That handler lights the sender, switches managed buttons from the old tag to
 * the new one and tells the delegate.
 */
#include "app/surface/kit/RadioController.h"

namespace vnl::surface {

RadioController::RadioController(QObject* parent) : QObject(parent) {}

void RadioController::addButton(ImageStateButton& button) {
    buttons_.emplace_back(&button);
    button.setAction(
        [this](QObject& sender) { handleRadioButtons(static_cast<ImageStateButton&>(sender)); });
}

void RadioController::setInitialValue(std::int64_t value) {
    for (const auto& button : buttons_) {
        // QPointer becomes null when its button is deleted, so deleted buttons are skipped.
        if (button && button->isManaged()) {
            button->setState(button->tag() == value);
        }
    }
    value_ = value;
}

void RadioController::setValue(std::int64_t value) {
    if (value == value_) {
        return;
    }
    for (const auto& button : buttons_) {
        if (!button || !button->isManaged()) {
            continue;
        }
        if (button->tag() == value_) {
            button->setState(false);
        }
        if (button->tag() == value) {
            button->setState(true);
        }
    }
    value_ = value;
}

void RadioController::handleRadioButtons(ImageStateButton& sender) {
    // The sender is lit here because setValue only touches managed buttons, which leaves an
    // unmanaged sender to this line.
    if (!sender.state()) {
        sender.setState(true);
    }
    setValue(sender.tag());
    if (delegate_) {
        delegate_(*this, sender.tag());
    }
}

void RadioController::awakeFromLayout() {
    // After layout, the managed buttons tagged 0 start on.
    setInitialValue(0);
}

}  // namespace vnl::surface
