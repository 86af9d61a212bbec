/*
 * Keeps a list of identifier strings in step with the tab indexes. addTaggedTab adds a page and
 * stores its identifier at the index that addTab returned, and lookups by index or by identifier
 * read that list. The minimum size hint is widened to fit the whole tab strip, so titles, which
 * the constructor keeps from eliding, are not squeezed.
 */
#include "app/surface/kit/TaggedTabWidget.h"

#include <QStyle>
#include <QTabBar>
#include <algorithm>

namespace vnl::surface {

TaggedTabWidget::TaggedTabWidget(QWidget* parent) : QTabWidget(parent) {
    tabBar()->setElideMode(Qt::ElideNone);
    tabBar()->setUsesScrollButtons(true);
}

QSize TaggedTabWidget::minimumSizeHint() const {
    QSize hint = QTabWidget::minimumSizeHint();
    // The frame width is counted on both sides.
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    // This can only widen the hint: the base hint wins when it is already wider than the tab bar's
    // preferred width plus the frame.
    hint.setWidth(std::max(hint.width(), tabBar()->sizeHint().width() + frame));
    return hint;
}

int TaggedTabWidget::addTaggedTab(QWidget* page, const QString& label, const QString& identifier) {
    const int index = addTab(page, label);
    identifiers_.insert(index, identifier);
    return index;
}

QString TaggedTabWidget::identifierAt(int index) const {
    return index >= 0 && index < identifiers_.size() ? identifiers_[index] : QString();
}

int TaggedTabWidget::indexOfIdentifier(const QString& identifier) const {
    return static_cast<int>(identifiers_.indexOf(identifier));
}

void TaggedTabWidget::selectTabWithIdentifier(const QString& identifier) {
    // indexOfIdentifier gives -1 for an unknown identifier, which max turns into 0, the first tab.
    setCurrentIndex(std::max(0, indexOfIdentifier(identifier)));
}

}  // namespace vnl::surface
