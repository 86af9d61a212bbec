/*
 * Builds, once from the window layouts, a Body for each layout that names a background picture,
 * keyed by that picture's base name, and later paints that body on request. The constructor walks
 * each layout's view tree with collect, sorting frames by widget kind into glass, timecode
 * windows, wells, recesses, fader tracks and printed text. paint then draws these back to front
 * over a rounded plate. covers, names and size all answer from the same map, so a base is known
 * exactly when some layout had a non-empty background image with that base.
 */
#include "app/surface/art/UnitBodyArt.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/surface/art/FinishColors.h"
#include "app/surface/kit/FontCatalog.h"
#include "app/surface/kit/ImageName.h"
#include "app/surface/layout/ViewClass.h"

namespace vnl::surface {

namespace {

// This is the corner radius of the body plate, in pixels.
constexpr qreal kCornerRadius = 22;
// The growth values give how many pixels the glass, well or recess reaches past each side of a
// view's frame; a 100×20 label gets a 108×28 piece of glass.
constexpr qreal kGlassGrowth = 4;
constexpr qreal kGlassRadius = 3;
constexpr QColor kGlass{6, 8, 18};
constexpr qreal kWellGrowth = 4;
constexpr qreal kRecessGrowth = 3;
constexpr qreal kRecessRadius = 5;

// The timecode window: black glass with every segment of its digits faintly
// visible, as an unlit LED display shows them.
constexpr qreal kLedGrowth = 3;
constexpr QColor kLedGlass{4, 2, 2};
constexpr QColor kUnlitSegments{58, 16, 14};
// The digits start at 60% of the window's height, so a 30-pixel-high window starts with 18-pixel
// digits.
constexpr qreal kLedTextShare = 0.6;
// An 8 lights every segment of a seven-segment digit, which gives the unlit look. This string also
// sets the width the digits must fit.
const QString kUnlitTimecode = QStringLiteral("88:88:88:88");

// A fader's track: a dark slot down the middle of its cell, the cap's travel,
// with a scale of ticks beside it.
constexpr std::string_view kFaderCapOff = "fader_off";
constexpr qreal kSlotWidth = 5;
constexpr qreal kSlotInset = 6;
constexpr qreal kScaleGap = 13;  // clear of the cap, which is 26 wide
constexpr qreal kLongTick = 7;
constexpr qreal kShortTick = 4;
// Ten steps give eleven ticks from the slot's top to its bottom, alternating long and short and
// starting with a long one.
constexpr int kScaleSteps = 10;

constexpr int kPrintPixelSize = 9;
constexpr qreal kPrintGap = 2;

QRectF rectOf(const LayoutRect& frame) {
    return {static_cast<qreal>(frame.origin.x), static_cast<qreal>(frame.origin.y),
            static_cast<qreal>(frame.size.width), static_cast<qreal>(frame.size.height)};
}

// Cells are numbered row by row: in a 4-column grid, index 6 is row 1, column 2. The grid's
// columns and rows divide the frame, so both must be non-zero.
QRectF cellRect(const ViewSpec& view, std::size_t index) {
    const QRectF frame = rectOf(view.frame);
    const qreal width = frame.width() / view.grid.columns;
    const qreal height = frame.height() / view.grid.rows;
    const int row = static_cast<int>(index) / view.grid.columns;
    const int column = static_cast<int>(index) % view.grid.columns;
    return {frame.left() + column * width, frame.top() + row * height, width, height};
}

// A view with no known class counts as having no cells, so its legends are placed against its
// whole frame.
bool hasCells(const ViewClass* viewClass) {
    if (!viewClass) {
        return false;
    }
    switch (viewClass->widget) {
        case KitWidget::CellMatrix:
        case KitWidget::BankSelectMatrix:
        case KitWidget::BankTextMatrix:
        case KitWidget::LayerSelectMatrix:
        case KitWidget::ColorCellMatrix:
            return true;
        default:
            return false;
    }
}

QRectF grown(const QRectF& rect, qreal by) {
    return rect.adjusted(-by, -by, by, by);
}

}  // namespace

UnitBodyArt::UnitBodyArt(const std::vector<WindowLayout>& layouts) {
    for (const WindowLayout& layout : layouts) {
        // Layouts with no background, or with an empty background name, get no body, so covers and
        // paint pass over them.
        if (!layout.background || layout.background->image.empty()) {
            continue;
        }
        Body body;
        body.size = QSize(layout.contentSize.width, layout.contentSize.height);
        collect(layout.views, body);
        // Only the base of the image name is the key. emplace keeps the first body when two
        // layouts share a base and drops the later ones.
        bodies_.emplace(ImageName::parse(layout.background->image).base, std::move(body));
    }
}

void UnitBodyArt::collect(const std::vector<ViewSpec>& views, Body& body) {
    for (const ViewSpec& view : views) {
        // The class lookup may fail. Such a view draws nothing for its frame, but its caption and
        // legends are still printed and its children are still collected.
        const ViewClass* viewClass = findViewClass(view.className);
        const QRectF frame = rectOf(view.frame);
        // Frames with zero width or height add no glass, well, recess or track.
        if (viewClass && !frame.isEmpty()) {
            switch (viewClass->widget) {
                // A timecode display gets the LED window instead of plain glass.
                case KitWidget::DisplayView:
                    (viewClass->displaySource == DisplaySource::Timecode ? body.timecodes
                                                                         : body.glass)
                        .push_back(frame);
                    break;
                case KitWidget::Label:
                case KitWidget::TextField:
                    body.glass.push_back(frame);
                    break;
                case KitWidget::CellMatrix:
                    if (viewClass->onGlass) {
                        body.glass.push_back(frame);
                    }
                    // Fader tracks are chosen by the matrix's picture, not by its class: a matrix
                    // whose view image has the base fader_off gets one track per grid cell.
                    if (ImageName::parse(view.image).base == kFaderCapOff) {
                        for (int i = 0; i < view.grid.cellCount(); ++i) {
                            body.faderTracks.push_back(cellRect(view, static_cast<std::size_t>(i)));
                        }
                    }
                    break;
                case KitWidget::PictureButton:
                    body.wells.push_back(frame);
                    break;
                case KitWidget::ImageView:
                    body.recesses.push_back(frame);
                    break;
                default:
                    break;
            }
        }
        if (!view.caption.empty()) {
            // The third field marks captions to print above the frame; legends keep the default
            // and print below.
            body.prints.push_back({frame, QString::fromStdString(view.caption), true});
        }
        const bool cells = hasCells(viewClass);
        // Legend i goes with cell i when the class has cells, and with the whole frame otherwise.
        // An empty legend is skipped but keeps its index, so legend 3 still lands under cell 3.
        for (std::size_t i = 0; i < view.legends.size(); ++i) {
            if (!view.legends[i].empty()) {
                body.prints.push_back(
                    {cells ? cellRect(view, i) : frame, QString::fromStdString(view.legends[i])});
            }
        }
        // Children are collected depth first into the same body.
        collect(view.views, body);
    }
}

bool UnitBodyArt::covers(std::string_view base) const {
    return bodies_.contains(base);
}

// Names come out in the map's sorted order.
std::vector<std::string> UnitBodyArt::names() const {
    std::vector<std::string> names;
    for (const auto& [name, body] : bodies_) {
        names.push_back(name);
    }
    return names;
}

QSize UnitBodyArt::size(std::string_view base) const {
    const auto found = bodies_.find(base);
    // An unknown base gives an empty QSize.
    return found == bodies_.end() ? QSize() : found->second.size;
}

void UnitBodyArt::paintTimecode(QPainter& painter, const QRectF& window) {
    const QRectF glass = grown(window, kLedGrowth);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kLedGlass);
    painter.drawRoundedRect(glass, kGlassRadius, kGlassRadius);
    QFont digits = FontCatalog::font("Monaco", static_cast<int>(window.height() * kLedTextShare));
    digits.setBold(true);
    // Narrow windows get smaller digits rather than cut ones.
    const qreal wide = QFontMetricsF(digits).horizontalAdvance(kUnlitTimecode);
    if (wide > window.width()) {
        digits.setPixelSize(
            std::max(1, static_cast<int>(digits.pixelSize() * window.width() / wide)));
    }
    painter.setFont(digits);
    painter.setPen(kUnlitSegments);
    painter.drawText(window, Qt::AlignCenter, kUnlitTimecode);
}

void UnitBodyArt::paintFaderTrack(QPainter& painter, const QRectF& cell, HardwareFinish finish) {
    const FinishColors& colors = FinishColors::of(finish);
    const qreal middle = cell.center().x();
    // The slot is centred in the cell and inset by 6 at the top and bottom, so a 40×200 cell gives
    // a 5×188 slot whose left edge is 2.5 left of the cell's middle.
    const QRectF slot(middle - kSlotWidth / 2, cell.top() + kSlotInset, kSlotWidth,
                      cell.height() - 2 * kSlotInset);
    painter.setPen(QPen(colors.bodyEdge, 1));
    painter.setBrush(kGlass);
    painter.drawRoundedRect(slot, kSlotWidth / 2, kSlotWidth / 2);
    // The scale spans the slot, long and short ticks in turn.
    painter.setPen(QPen(colors.legend, 1));
    // The scale sits left of the slot; each tick's right end is 13 pixels from the slot's left
    // edge.
    const qreal right = slot.left() - kScaleGap;
    for (int step = 0; step <= kScaleSteps; ++step) {
        const qreal y = slot.top() + slot.height() * step / kScaleSteps;
        const qreal length = step % 2 == 0 ? kLongTick : kShortTick;
        painter.drawLine(QPointF(right - length, y), QPointF(right, y));
    }
}

void UnitBodyArt::paintPrint(QPainter& painter, const Print& print, HardwareFinish finish) {
    const QFont font = FontCatalog::font("Helvetica-Bold", kPrintPixelSize);
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(print.text);
    // Text printed above the frame ends kPrintGap above its top, and text printed below starts
    // kPrintGap under its bottom. The text's rectangle is exactly as wide as the text and centred
    // on the frame, so wider text overhangs both sides evenly.
    const qreal top = print.above ? print.under.top() - kPrintGap - metrics.height()
                                  : print.under.bottom() + kPrintGap;
    const QRectF room(print.under.center().x() - width / 2, top, width, metrics.height());
    painter.setFont(font);
    painter.setPen(FinishColors::of(finish).legend);
    painter.drawText(room, Qt::AlignCenter, print.text);
}

void UnitBodyArt::paint(QPainter& painter, std::string_view base, HardwareFinish finish) const {
    const auto found = bodies_.find(base);
    if (found == bodies_.end()) {
        return;
    }
    const Body& body = found->second;
    const FinishColors& colors = FinishColors::of(finish);
    // The half-pixel inset puts the 1-pixel edge stroke on whole pixels, inside the body's size.
    const QRectF plate = QRectF(QPointF(0, 0), QSizeF(body.size)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(plate, kCornerRadius, kCornerRadius);
    painter.fillPath(outline, colors.bodyGradient(plate));
    painter.setPen(QPen(colors.bodyEdge, 1));
    painter.drawPath(outline);

    // Lines that sit together share one piece of glass.
    QPainterPath glass;
    // Winding fill together with simplified() merges overlapping rounded rectangles into one
    // outline. Under odd-even fill, the overlaps between neighbouring lines' glass would be left
    // as holes.
    glass.setFillRule(Qt::WindingFill);
    for (const QRectF& frame : body.glass) {
        glass.addRoundedRect(grown(frame, kGlassGrowth), kGlassRadius, kGlassRadius);
    }
    painter.fillPath(glass.simplified(), kGlass);
    for (const QRectF& frame : body.wells) {
        QPainterPath well;
        well.addEllipse(grown(frame, kWellGrowth));
        painter.fillPath(well, colors.bezel);
    }
    for (const QRectF& frame : body.recesses) {
        QPainterPath recess;
        recess.addRoundedRect(grown(frame, kRecessGrowth), kRecessRadius, kRecessRadius);
        painter.fillPath(recess, colors.bezel);
    }
    // Tracks, timecode digits and prints are painted after the glass and bezels so they lie on top
    // of them.
    for (const QRectF& cell : body.faderTracks) {
        paintFaderTrack(painter, cell, finish);
    }
    for (const QRectF& frame : body.timecodes) {
        paintTimecode(painter, frame);
    }
    for (const Print& print : body.prints) {
        paintPrint(painter, print, finish);
    }
}

}  // namespace vnl::surface
