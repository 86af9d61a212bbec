/*
 * Names and paints the LCD key pictures and the two display backgrounds. parseKey turns a key name
 * into a lit flag and a palette index. covers, size and paint all decide by the same two tests,
 * isBackground first and then parseKey, so a name is a background, a key, or nothing. names lists
 * exactly the names those tests accept: both backgrounds, then an off and an on name for every
 * palette index written in plain decimal. Key colours come from the shared VNL_6BitColorUtilities
 * palette, and the finish is ignored.
 */
#include "app/surface/art/LcdKeyArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <charconv>
#include <optional>

#include "app/surface/kit/VNL_6BitColorUtilities.h"

namespace vnl::surface {

namespace {

constexpr std::string_view kOnPrefix = "kdw_lcd_on_";
constexpr std::string_view kOffPrefix = "kdw_lcd_off_";
constexpr std::string_view kBackgroundOn = "LCD_Btn_BG_On";
constexpr std::string_view kBackgroundOff = "LCD_Btn_BG_Off";

constexpr QSize kKeySize(44, 36);
constexpr qreal kMargin = 2;
constexpr qreal kRimWidth = 3;
constexpr qreal kRadius = 4;
constexpr QColor kRim(34, 34, 38);
constexpr QColor kLitBackground(214, 230, 216);
constexpr QColor kUnlitBackground(132, 146, 136);
constexpr QColor kBackgroundEdge(70, 80, 72);
constexpr qreal kBackgroundRadius = 2;
constexpr int kHighlightAlpha = 110;
constexpr int kUnlitFactor = 300;  // darker() percentage of an unlit key

struct KeyRequest {
    bool on = false;
    std::size_t index = 0;
};

// "kdw_lcd_on_12": the index in plain decimal, 0-63, no leading zeros.
std::optional<KeyRequest> parseKey(std::string_view base) {
    KeyRequest request;
    if (base.starts_with(kOnPrefix)) {
        request.on = true;
        base.remove_prefix(kOnPrefix.size());
    } else if (base.starts_with(kOffPrefix)) {
        base.remove_prefix(kOffPrefix.size());
    } else {
        return std::nullopt;
    }
    // Rejects an empty number and any leading zero except a lone "0", so each index has one
    // spelling: "kdw_lcd_off_0" parses but "kdw_lcd_off_07" does not.
    if (base.empty() || (base.size() > 1 && base.front() == '0')) {
        return std::nullopt;
    }
    // from_chars into an unsigned index fails on a sign and reports overflow as an error. The end
    // check rejects trailing characters such as "12x", and indices at or beyond the palette size
    // are refused too.
    const auto [end, error] =
        std::from_chars(base.data(), base.data() + base.size(), request.index);
    if (error != std::errc{} || end != base.data() + base.size() ||
        request.index >= VNL_6BitColorUtilities::kColorCount) {
        return std::nullopt;
    }
    return request;
}

bool isBackground(std::string_view base) {
    return base == kBackgroundOn || base == kBackgroundOff;
}

void paintKey(QPainter& painter, const KeyRequest& key) {
    const QRectF outer =
        QRectF(QPointF(0, 0), QSizeF(kKeySize)).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    QPainterPath rim;
    rim.addRoundedRect(outer, kRadius, kRadius);
    painter.fillPath(rim, kRim);
    // The face is inset a further 3 pixels to 34 by 26 at (5, 5), with a corner radius one smaller
    // so the two curves stay nested.
    const QRectF face = outer.adjusted(kRimWidth, kRimWidth, -kRimWidth, -kRimWidth);
    QPainterPath facePath;
    facePath.addRoundedRect(face, kRadius - 1, kRadius - 1);
    const QColor colour = VNL_6BitColorUtilities::sharedUtilities().nsColorAtIndex(key.index);
    // darker(300) leaves an unlit key at a third of the lit colour's brightness.
    painter.fillPath(facePath, key.on ? colour : colour.darker(kUnlitFactor));
    if (key.on) {
        // Only lit keys get this white highlight, which starts at alpha 110 at the top of the face
        // and fades to clear halfway down.
        QLinearGradient shine(face.topLeft(), face.bottomLeft());
        shine.setColorAt(0, QColor(255, 255, 255, kHighlightAlpha));
        shine.setColorAt(0.5, QColor(255, 255, 255, 0));
        painter.fillPath(facePath, shine);
    }
}

}  // namespace

void LcdKeyArt::paintBackground(QPainter& painter, bool on) {
    // Inset by half a pixel so the 1-pixel edge falls on pixel centres: the 48 by 34 background
    // draws as a 47 by 33 box at (0.5, 0.5).
    const QRectF box =
        QRectF(QPointF(0, 0), QSizeF(kBackgroundSize)).adjusted(0.5, 0.5, -0.5, -0.5);
    // Saved and restored because RomIconArt calls this before drawing its own glyph on top, and
    // its pen and brush must come back unchanged.
    painter.save();
    painter.setPen(QPen(kBackgroundEdge, 1));
    painter.setBrush(on ? kLitBackground : kUnlitBackground);
    painter.drawRoundedRect(box, kBackgroundRadius, kBackgroundRadius);
    painter.restore();
}

bool LcdKeyArt::covers(std::string_view base) const {
    return isBackground(base) || parseKey(base).has_value();
}

std::vector<std::string> LcdKeyArt::names() const {
    std::vector<std::string> names = {std::string(kBackgroundOn), std::string(kBackgroundOff)};
    for (std::size_t i = 0; i < VNL_6BitColorUtilities::kColorCount; ++i) {
        names.push_back(std::string(kOffPrefix) + std::to_string(i));
        names.push_back(std::string(kOnPrefix) + std::to_string(i));
    }
    return names;
}

QSize LcdKeyArt::size(std::string_view base) const {
    // Any name that is not a background gets the key size, even one that parseKey rejects.
    return isBackground(base) ? kBackgroundSize : kKeySize;
}

// Names that are neither a background nor a valid key paint nothing.
void LcdKeyArt::paint(QPainter& painter, std::string_view base, HardwareFinish) const {
    if (isBackground(base)) {
        paintBackground(painter, base == kBackgroundOn);
    } else if (const auto key = parseKey(base)) {
        paintKey(painter, *key);
    }
}

}  // namespace vnl::surface
