#include "app/inspector/ModifierChecks.h"

#include <QCheckBox>

#include "app/model/KeystrokeText.h"

namespace vnl::inspector {

// Each box is named after the key it presses on this desktop, in the order a
// shortcut names them.
ModifierChecks::ModifierChecks(QWidget& owner, QHBoxLayout& row) : QButtonGroup(&owner) {
    setExclusive(false);
    for (const auto& [flag, name] : app::KeystrokeText::kModifiers) {
        auto* box = new QCheckBox(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())), &owner);
        addButton(box, static_cast<int>(flag >> kFlagShift));
        row.addWidget(box);
    }
}

std::uint64_t ModifierChecks::flags() const {
    std::uint64_t flags = 0;
    for (QAbstractButton* box : buttons()) {
        if (box->isChecked()) {
            flags |= static_cast<std::uint64_t>(id(box)) << kFlagShift;
        }
    }
    return flags;
}

void ModifierChecks::setFlags(std::uint64_t flags) {
    for (QAbstractButton* box : buttons()) {
        box->setChecked((flags & (static_cast<std::uint64_t>(id(box)) << kFlagShift)) != 0);
    }
}

}  // namespace vnl::inspector
