/*
 * Builds picture-button pictures from descriptions read out of the info dictionary. add turns each
 * usable description into an Outlines entry holding part paths, a size and a centre. It also maps
 * every state image name to a Picture recording the description, the colour list and the state.
 * paint looks a name up and hands each non-empty part, outermost first, to the virtual paintPart,
 * marking lit the part whose number equals the state. Subclasses override paintPart for their own
 * look. covers, names and size answer from the same map, so they agree with paint.
 */
#include "app/surface/art/PictureButtonArt.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/surface/art/FinishColors.h"
#include "app/surface/kit/OutlinePath.h"
#include "app/surface/layout/PictureButtonDescription.h"

namespace vnl::surface {

namespace {

// Indexed by ring colour list; lampOfList sends any list past the end, such as 7, to entry 0.
constexpr std::array<QColor, 5> kListLamps = {{
    FinishColors::kLamp,
    {56, 214, 84},
    {48, 140, 255},
    {236, 44, 36},
    {246, 246, 250},
}};
constexpr int kRingTintAlpha = 90;
constexpr int kMargin = 1;

}  // namespace

QColor PictureButtonArt::lampOfList(std::size_t list) {
    return kListLamps[list < kListLamps.size() ? list : 0];
}

qreal PictureButtonArt::radiusOf(const QPainterPath& outline) {
    return outline.boundingRect().width() / 2;
}

PictureButtonArt::PictureButtonArt(const plist::Dict& info,
                                   const std::vector<std::string_view>& skipped) {
    for (const auto& [key, value] : info) {
        // Linear search of the skip list; only keys absent from it become descriptions.
        if (std::find(skipped.begin(), skipped.end(), key) == skipped.end()) {
            add(info, key);
        }
    }
}

PictureButtonArt::PictureButtonArt(const plist::Dict& info, std::string_view infoKey) {
    add(info, infoKey);
}

void PictureButtonArt::add(const plist::Dict& info, std::string_view key) {
    const auto description = PictureButtonDescription::read(info, key);
    // A description that fails to read, or has no image lists or no outlines, is dropped silently,
    // so its names are never covered.
    if (!description || description->imageLists.empty() || description->outlines.empty()) {
        return;
    }
    Outlines outlines;
    outlines.lists = description->imageLists.size();
    QRectF bounds;
    for (const Outline& outline : description->outlines) {
        // An empty outline still takes a slot as an empty path, keeping the vector index equal to
        // the part number.
        outlines.parts.push_back(outline.empty() ? QPainterPath()
                                                 : OutlinePath::fromOutline(outline));
        bounds |= outlines.parts.back().boundingRect();
    }
    // The size reaches from the origin, not from the bounds' left or top, to the rounded-up far
    // edge plus a 1-pixel margin: a right edge of 40.2 gives a width of 42.
    outlines.size = QSize(static_cast<int>(std::ceil(bounds.right())) + kMargin,
                          static_cast<int>(std::ceil(bounds.bottom())) + kMargin);
    outlines.centre = bounds.center();
    const std::size_t index = descriptions_.size();
    descriptions_.push_back(std::move(outlines));
    for (std::size_t list = 0; list < description->imageLists.size(); ++list) {
        const auto& names = description->imageLists[list];
        for (std::size_t state = 0; state < names.size(); ++state) {
            // The state index doubles as the lit part number; since parts are numbered from 1,
            // state 0 lights no part. A name already taken keeps its first description, and names_
            // keeps first-seen order without repeats.
            if (!names[state].empty() &&
                pictures_.emplace(names[state], Picture{index, list, state}).second) {
                names_.push_back(names[state]);
            }
        }
    }
}

bool PictureButtonArt::covers(std::string_view base) const {
    return pictures_.contains(base);
}

std::vector<std::string> PictureButtonArt::names() const {
    return names_;
}

QSize PictureButtonArt::size(std::string_view base) const {
    const auto found = pictures_.find(base);
    return found == pictures_.end() ? QSize() : descriptions_[found->second.description].size;
}

void PictureButtonArt::paint(QPainter& painter, std::string_view base,
                             HardwareFinish finish) const {
    const auto found = pictures_.find(base);
    if (found == pictures_.end()) {
        return;
    }
    const Picture& picture = found->second;
    const Outlines& outlines = descriptions_[picture.description];
    // count is the highest part number, and slot 0 of parts is never painted here. add rejects
    // empty outline lists, so parts has at least one entry and count cannot wrap below zero.
    const std::size_t count = outlines.parts.size() - 1;
    // Outer parts are numbered last; draw them first so inner parts lie on top.
    for (std::size_t number = count; number >= 1; --number) {
        const QPainterPath& outline = outlines.parts[number];
        if (!outline.isEmpty()) {
            paintPart(painter, {outline, number, count, picture.list, outlines.lists,
                                number == picture.litPart, outlines.centre, finish});
        }
    }
}

void PictureButtonArt::paintPart(QPainter& painter, const Part& part) const {
    const FinishColors& colors = FinishColors::of(part.finish);
    painter.fillPath(part.outline, colors.capGradient(part.outline.boundingRect()));
    // When a description has more than one colour list, its last part gets the list's lamp colour
    // at alpha 90 over the cap gradient, so each list shows its own tint. A lit part is then
    // covered by the full lamp colour.
    if (part.lists > 1 && part.number == part.count) {
        QColor tint = lampOfList(part.list);
        tint.setAlpha(kRingTintAlpha);
        painter.fillPath(part.outline, tint);
    }
    if (part.lit) {
        painter.fillPath(part.outline, lampOfList(part.list));
    }
    // The edge is stroked last so it stays visible over tints and lamp fills.
    painter.setPen(QPen(colors.capEdge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(part.outline);
}

}  // namespace vnl::surface
