#include "app/surface/art/UnitBodyArt.h"

#include <QPainter>
#include <QPainterPath>

#include "app/surface/art/FinishColors.h"
#include "app/surface/kit/ImageName.h"

namespace vnl::surface {

namespace {

constexpr qreal kCornerRadius = 22;
constexpr qreal kBezelGrowth = 3;
constexpr qreal kBezelRadius = 5;

void collectBezels(const std::vector<ViewSpec>& views, std::vector<LayoutRect>& bezels) {
    for (const ViewSpec& view : views) {
        if (view.frame.size.width > 0 && view.frame.size.height > 0) {
            bezels.push_back(view.frame);
        }
        collectBezels(view.views, bezels);
    }
}

}  // namespace

UnitBodyArt::UnitBodyArt(const std::vector<WindowLayout>& layouts) {
    for (const WindowLayout& layout : layouts) {
        if (!layout.background || layout.background->image.empty()) {
            continue;
        }
        Body body;
        body.size = QSize(layout.contentSize.width, layout.contentSize.height);
        collectBezels(layout.views, body.bezels);
        bodies_.emplace(ImageName::parse(layout.background->image).base, std::move(body));
    }
}

bool UnitBodyArt::covers(std::string_view base) const {
    return bodies_.contains(base);
}

std::vector<std::string> UnitBodyArt::names() const {
    std::vector<std::string> names;
    for (const auto& [name, body] : bodies_) {
        names.push_back(name);
    }
    return names;
}

QSize UnitBodyArt::size(std::string_view base) const {
    const auto found = bodies_.find(base);
    return found == bodies_.end() ? QSize() : found->second.size;
}

void UnitBodyArt::paint(QPainter& painter, std::string_view base, HardwareFinish finish) const {
    const auto found = bodies_.find(base);
    if (found == bodies_.end()) {
        return;
    }
    const Body& body = found->second;
    const FinishColors& colors = FinishColors::of(finish);
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(body.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(plate, kCornerRadius, kCornerRadius);
    painter.fillPath(outline, colors.bodyGradient(plate));
    painter.setPen(QPen(colors.bodyEdge, 1));
    painter.drawPath(outline);
    for (const LayoutRect& frame : body.bezels) {
        const QRectF bezel =
            QRectF(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height)
                .adjusted(-kBezelGrowth, -kBezelGrowth, kBezelGrowth, kBezelGrowth);
        QPainterPath recess;
        recess.addRoundedRect(bezel, kBezelRadius, kBezelRadius);
        painter.fillPath(recess, colors.bezel);
    }
}

}  // namespace vnl::surface
