/*
 * Builds a grid of checkable tool buttons, one per icon of the unit drawn in the silver finish
 * with eight to a row, and a separate "No Icon" button, all in one exclusive button group whose
 * ids are the icon numbers. A click reports the matrix tag, and updateActionWithDataFromSender
 * reads the checked id and puts a new display-icon action in the container, or none.
 * updateForNewAction goes the other way, reading the held action's icon back into the group
 * through selectIcon, which also keeps romIcon_ in step.
 */
#include "app/inspector/TEsselLCDButtonDisplayIconActionEditorView.h"

#include <QGridLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/model/TesselLCDButtonDisplayIconAction.h"
#include "app/model/VNLActionTypes.h"
#include "app/surface/art/RomIconArt.h"

namespace vnl::inspector {

namespace {

constexpr int kIconColumns = 8;

QIcon iconPicture(const surface::RomIconArt& art, long icon) {
    const std::string name = surface::RomIconArt::imageName(true, icon);
    QPixmap picture(art.size(name));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    art.paint(painter, name, surface::HardwareFinish::Silver);
    return QIcon(picture);
}

bool isUnitIcon(std::int64_t icon) {
    return icon >= 0 && icon < surface::RomIconArt::kIconCount;
}

}  // namespace

TEsselLCDButtonDisplayIconActionEditorView::TEsselLCDButtonDisplayIconActionEditorView(
    InspectorController& inspector, QWidget* parent)
    : VNLActionEditorView(inspector, parent), iconMatrix_(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    layout->addLayout(grid);
    const surface::RomIconArt art;
    for (long icon = 0; icon < surface::RomIconArt::kIconCount; ++icon) {
        auto* cell = new QToolButton(this);
        cell->setCheckable(true);
        cell->setIcon(iconPicture(art, icon));
        cell->setAccessibleName(tr("Icon %1").arg(icon));
        iconMatrix_->addButton(cell, static_cast<int>(icon));
        // Row and column come from the icon number: with eight columns, icon 19 lands in row 2,
        // column 3.
        grid->addWidget(cell, static_cast<int>(icon / kIconColumns),
                        static_cast<int>(icon % kIconColumns));
    }
    auto* none = new QToolButton(this);
    none->setCheckable(true);
    none->setText(tr("No Icon"));
    // The "No Icon" button takes kNoIcon as its id, so checkedId() yields it the same way it
    // yields an icon number.
    iconMatrix_->addButton(none, static_cast<int>(kNoIcon));
    layout->addWidget(none);
    layout->addStretch(1);
    selectIcon(kNoIcon);
    connect(iconMatrix_, &QButtonGroup::idClicked, this,
            [this](int) { handleActionParameterChange(kIconMatrixTag); });
}

std::int64_t TEsselLCDButtonDisplayIconActionEditorView::actionType() const {
    return app::ActionType::LCDButtonDisplayIcon;
}

// An icon the unit does not have leaves no cell chosen.
void TEsselLCDButtonDisplayIconActionEditorView::selectIcon(std::int64_t icon) {
    romIcon_ = icon;
    QAbstractButton* cell =
        isUnitIcon(icon) || icon == kNoIcon ? iconMatrix_->button(static_cast<int>(icon)) : nullptr;
    if (cell) {
        cell->setChecked(true);
    } else if (QAbstractButton* chosen = iconMatrix_->checkedButton()) {
        // An exclusive group will not let its checked button be unticked, so exclusivity is lifted
        // for the untick and then restored.
        iconMatrix_->setExclusive(false);
        chosen->setChecked(false);
        iconMatrix_->setExclusive(true);
    }
}

void TEsselLCDButtonDisplayIconActionEditorView::updateActionWithDataFromSender(int tag) {
    // checkedId() is -1 while no cell is checked, and then the action is left alone.
    if (tag != kIconMatrixTag || iconMatrix_->checkedId() < 0) {
        return;
    }
    romIcon_ = iconMatrix_->checkedId();
    // Only an id inside the unit's icon range makes an action; any other id, such as the "No Icon"
    // button's, clears the container.
    action().setAction(
        isUnitIcon(romIcon_)
            ? std::make_unique<app::TesselLCDButtonDisplayIconAction>(nullptr, romIcon_)
            : nullptr);
}

void TEsselLCDButtonDisplayIconActionEditorView::updateForNewAction() {
    const auto* icon =
        dynamic_cast<const app::TesselLCDButtonDisplayIconAction*>(actionOfPaneType());
    // A held action of another type, or none, selects "No Icon".
    selectIcon(icon ? icon->romIcon() : kNoIcon);
}

}  // namespace vnl::inspector
