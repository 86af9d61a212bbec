/*
 * Calls the stored callback after every key press and after every edit that happens outside a key
 * press.
 */
#include "app/surface/kit/VNLUpdateOnKeyDownTextField.h"

namespace vnl::surface {

VNLUpdateOnKeyDownTextField::VNLUpdateOnKeyDownTextField(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        // textEdited fires inside the base key handler; this flag stops it from notifying then, so
        // a key press notifies once, after the handler, even for a key that changes nothing.
        if (!handlingKey_) {
            notify();
        }
    });
}

void VNLUpdateOnKeyDownTextField::setMainController(std::function<void()> appPortChanged) {
    appPortChanged_ = std::move(appPortChanged);
}

void VNLUpdateOnKeyDownTextField::keyPressEvent(QKeyEvent* event) {
    handlingKey_ = true;
    QLineEdit::keyPressEvent(event);
    handlingKey_ = false;
    notify();
}

void VNLUpdateOnKeyDownTextField::notify() {
    if (appPortChanged_) {
        appPortChanged_();
    }
}

}  // namespace vnl::surface
