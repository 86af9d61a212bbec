#include "app/surface/art/PictureButtonArt.h"

#include <QPainter>
#include <array>
#include <cmath>

#include "app/surface/art/FinishColors.h"
#include "app/surface/kit/OutlinePath.h"
#include "app/surface/layout/PictureButtonDescription.h"

namespace vnl::surface {

namespace {

// Lamp colour of each ring colour list, in list order.
constexpr std::array<QColor, 5> kListLamps = {{
    FinishColors::kLamp,
    {56, 214, 84},
    {48, 140, 255},
    {236, 44, 36},
    {246, 246, 250},
}};
constexpr int kRingTintAlpha = 90;
constexpr int kMargin = 1;

QColor lampOf(std::size_t list) {
    return kListLamps[list < kListLamps.size() ? list : 0];
}

}  // namespace

PictureButtonArt::PictureButtonArt(const plist::Dict& info) {
    for (const auto& [key, value] : info) {
        const auto description = PictureButtonDescription::read(info, key);
        if (!description || description->imageLists.empty() || description->outlines.empty()) {
            continue;
        }
        Outlines outlines;
        outlines.lists = description->imageLists.size();
        QRectF bounds;
        for (const Outline& outline : description->outlines) {
            outlines.parts.push_back(outline.empty() ? QPainterPath()
                                                     : OutlinePath::fromOutline(outline));
            bounds |= outlines.parts.back().boundingRect();
        }
        outlines.size = QSize(static_cast<int>(std::ceil(bounds.right())) + kMargin,
                              static_cast<int>(std::ceil(bounds.bottom())) + kMargin);
        const std::size_t index = descriptions_.size();
        descriptions_.push_back(std::move(outlines));
        for (std::size_t list = 0; list < description->imageLists.size(); ++list) {
            const auto& names = description->imageLists[list];
            for (std::size_t state = 0; state < names.size(); ++state) {
                if (!names[state].empty() &&
                    pictures_.emplace(names[state], Picture{index, list, state}).second) {
                    names_.push_back(names[state]);
                }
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
    const FinishColors& colors = FinishColors::of(finish);
    const std::size_t ringPart = outlines.parts.size() - 1;
    // Outer parts are numbered last; draw them first so inner parts lie on top.
    for (std::size_t part = outlines.parts.size(); part-- > 1;) {
        const QPainterPath& path = outlines.parts[part];
        if (path.isEmpty()) {
            continue;
        }
        painter.fillPath(path, colors.capGradient(path.boundingRect()));
        if (outlines.lists > 1 && part == ringPart) {
            QColor tint = lampOf(picture.list);
            tint.setAlpha(kRingTintAlpha);
            painter.fillPath(path, tint);
        }
        if (part == picture.litPart) {
            painter.fillPath(path, lampOf(picture.list));
        }
        painter.setPen(QPen(colors.capEdge, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

}  // namespace vnl::surface
