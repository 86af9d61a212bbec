#include "app/surface/kit/TaggedTabWidget.h"

#include <QStyle>
#include <QTabBar>
#include <algorithm>

namespace vnl::surface {

TaggedTabWidget::TaggedTabWidget(QWidget* parent) : QTabWidget(parent) {
    tabBar()->setElideMode(Qt::ElideNone);
    tabBar()->setUsesScrollButtons(true);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
}

QSize TaggedTabWidget::minimumSizeHint() const {
    QSize hint = QTabWidget::minimumSizeHint();
    const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    hint.setWidth(std::max(hint.width(), tabBar()->sizeHint().width() + frame));
    return hint;
}

int TaggedTabWidget::addTaggedTab(QWidget* page, const QString& label, const QString& identifier) {
    const int index = addTab(page, label);
    identifiers_.insert(index, identifier);
    if (accepted_ < 0) {
        accepted_ = index;
    }
    return index;
}

QString TaggedTabWidget::identifierAt(int index) const {
    return index >= 0 && index < identifiers_.size() ? identifiers_[index] : QString();
}

int TaggedTabWidget::indexOfIdentifier(const QString& identifier) const {
    return static_cast<int>(identifiers_.indexOf(identifier));
}

void TaggedTabWidget::selectTabWithIdentifier(const QString& identifier) {
    const int index = std::max(0, indexOfIdentifier(identifier));
    selecting_ = true;
    setCurrentIndex(index);
    selecting_ = false;
    accepted_ = currentIndex();
}

// Any change not made by selectTabWithIdentifier is the user's: a vetoed one
// is undone at once.
void TaggedTabWidget::tabChanged(int index) {
    if (selecting_) {
        return;
    }
    if (veto_ && index >= 0 && veto_(identifierAt(index)) && accepted_ >= 0 &&
        accepted_ < count()) {
        selecting_ = true;
        setCurrentIndex(accepted_);
        selecting_ = false;
        return;
    }
    accepted_ = index;
}

}  // namespace vnl::surface
