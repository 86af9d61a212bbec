/*
 * Paints one strip for a display line addressed by a group and an index. It fills its background
 * and text, asking the text source at every paint, or, in timecode style, only an outline.
 * Selection swaps the two colours. The follow methods react to selection notifications, and a left
 * press selects the view before it calls the delegate.
 */
#include "app/surface/kit/DisplayView.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "app/surface/kit/FontCatalog.h"

namespace vnl::surface {

QColor DisplayView::darkBlue() {
    return QColor::fromRgbF(0.03125f, 0.0391f, 0.2539f);
}

QColor DisplayView::lightBlue() {
    return QColor::fromRgbF(0.2344f, 0.3828f, 0.8359f);
}

DisplayView::DisplayView(Style style, std::int64_t displayGroup, std::int64_t displayIndex,
                         QWidget* parent)
    : QWidget(parent), style_(style), displayGroup_(displayGroup), displayIndex_(displayIndex) {
    setFocusPolicy(Qt::NoFocus);
    setFont(textFont());
}

QFont DisplayView::textFont() {
    return FontCatalog::font("Monaco", kTextPixelSize);
}

void DisplayView::setSelected(bool selected) {
    // A repaint is requested only when the state actually changes.
    if (selected != selected_) {
        selected_ = selected;
        update();
    }
}

void DisplayView::setTextSource(TextSource source) {
    textSource_ = std::move(source);
    update();
}

std::optional<QString> DisplayView::text() const {
    return textSource_ ? textSource_() : std::nullopt;
}

bool DisplayView::isAt(std::int64_t group, std::int64_t index) const {
    return group == displayGroup_ && index == displayIndex_;
}

void DisplayView::followControlSelection() {
    setSelected(false);
}

// The view at the notified address keeps its state; only the other views are unselected.
void DisplayView::followDisplaySelection(std::int64_t group, std::int64_t index) {
    if (!isAt(group, index)) {
        setSelected(false);
    }
}

void DisplayView::followRemoteDisplaySelection(std::int64_t group, std::int64_t index) {
    if (isAt(group, index)) {
        update();
    }
}

void DisplayView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Timecode views return before the text is read, so their source is never asked.
    if (style_ == Style::Timecode) {
        if (selected_) {
            painter.setPen(lightBlue());
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        return;
    }
    painter.fillRect(rect(), selected_ ? lightBlue() : darkBlue());
    const std::optional<QString> shown = text();
    if (!shown || shown->isEmpty()) {
        return;
    }
    const QFontMetricsF metrics(font());
    // The text box is centred vertically and drawn at its baseline: a 20-pixel view with a
    // 16-pixel font gives top 2 and a baseline at 2 + ascent.
    const qreal top = (height() - metrics.height()) / 2;
    painter.setPen(selected_ ? darkBlue() : lightBlue());
    painter.drawText(QPointF(kTextInset, top + metrics.ascent()), *shown);
}

void DisplayView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Other buttons are ignored so the press passes on to the parent widget.
        event->ignore();
        return;
    }
    setSelected(true);
    if (delegate_) {
        // The delegate takes the index before the group, the reverse of the constructor's order.
        delegate_(displayIndex_, displayGroup_);
    }
}

}  // namespace vnl::surface
