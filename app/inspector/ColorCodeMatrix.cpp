/*
 * Builds a grid of swatches. Each tag becomes a checkable, fixed-size button, and each button is
 * added to an exclusive button group with the tag as its id. The group keeps one swatch checked at
 * a time and turns clicks back into tags. A click reaches colorChosen through the group's
 * idClicked. selectedTag and selectCellWithTag read and set the checked swatch through the same
 * ids.
 */
#include "app/inspector/ColorCodeMatrix.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QToolButton>

#include "app/surface/kit/QtOwnership.h"

namespace vnl::inspector {

ColorCodeMatrix::ColorCodeMatrix(const std::vector<std::int64_t>& tags, int columns,
                                 ColorOfTag colorOfTag, QWidget* parent)
    : QWidget(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    auto* layout = new QGridLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto swatch = std::make_unique<QToolButton>();
        swatch->setCheckable(true);
        swatch->setFixedSize(kSwatchSize, kSwatchSize);
        const QColor color = colorOfTag(tags[i]);
        swatch->setStyleSheet(QString("QToolButton { background: %1; border: 1px solid #222; }"
                                      "QToolButton:checked { border: 2px solid white; }")
                                  .arg(color.name()));
        swatch->setAccessibleName(QString::number(tags[i]));
        QToolButton* cell = surface::adoptChild(this, std::move(swatch));
        group_->addButton(cell, static_cast<int>(tags[i]));
        // Cells fill the grid row by row. For example, with 5 columns the tag at position 7 goes
        // to row 1, column 2.
        layout->addWidget(cell, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
    }
    connect(group_, &QButtonGroup::idClicked, this,
            [this](int tag) { emit colorChosen(static_cast<std::int64_t>(tag)); });
}

std::optional<std::int64_t> ColorCodeMatrix::selectedTag() const {
    const int id = group_->checkedId();
    // checkedId is -1 while no swatch is checked, and that becomes no tag.
    if (id < 0) {
        return std::nullopt;
    }
    return id;
}

void ColorCodeMatrix::selectCellWithTag(std::int64_t tag) {
    if (QAbstractButton* cell = group_->button(static_cast<int>(tag))) {
        cell->setChecked(true);
    }
}

}  // namespace vnl::inspector
