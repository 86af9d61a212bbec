#include "app/inspector/ModifierChecks.h"

#include <QCheckBox>

namespace vnl::inspector {

namespace {

const std::pair<int, const char*> kCells[] = {
    {2, "Shift"}, {4, "Control"}, {8, "Option"}, {16, "Command"}};

}  // namespace

ModifierChecks::ModifierChecks(QWidget& owner, QHBoxLayout& row) : QButtonGroup(&owner) {
    setExclusive(false);
    for (const auto& [tag, title] : kCells) {
        auto* box = new QCheckBox(QObject::tr(title), &owner);
        addButton(box, tag);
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
