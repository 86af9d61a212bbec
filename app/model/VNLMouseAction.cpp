/*
 * Reads, writes and describes a mouse action. The archive constructor pulls the operation,
 * location type, point, modifiers and window-name settings from an archive. writeTo puts the same
 * keys back after the base action's keys. actionDescriptor fills the location type's short format
 * from the layout service. The point travels through the archive as "{x, y}" text, which pointText
 * builds and pointFromText parses with the two number helpers below.
 */
#include "app/model/VNLMouseAction.h"

#include <charconv>
#include <cmath>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLLayoutService.h"
#include "app/model/VNLText.h"

namespace vnl::app {
namespace {

using Need = VNLArchiveReader::Need;

// Formats a double as the shortest text that reads back to the same value, e.g. 12.5 gives "12.5";
// if to_chars reports an error the text is "0".
std::string numberText(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

// Only spaces are trimmed, not tabs. The whole rest must parse, so " 40" gives 40 but "4px" gives
// nothing.
std::optional<double> numberFrom(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Infinity and NaN are refused as well, so a stored point always has finite coordinates.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// A missing operation or location type reads as 0 and a missing partial-name flag as false. A
// missing or unreadable location keeps {0, 0}, and only an unreadable one adds a note.
VNLMouseAction::VNLMouseAction(const VNLArchiveReader& archive, VNLControl* control)
    : VNLAction(archive, control),
      operation_(archive.uint32(VNL_Key_Mouse_Op, Need::Required).value_or(0)),
      locationType_(archive.uint32(VNL_Key_LocationType, Need::Required).value_or(0)) {
    if (auto text = archive.string(VNL_Key_Location, Need::Required)) {
        if (auto point = pointFromText(*text)) {
            location_ = *point;
        } else {
            archive.note("an unreadable mouse location reads as {0, 0}");
        }
    }
    // Read as an unsigned 32-bit value, as the driver reads it.
    if (auto flags = archive.int64(VNL_Key_Modifiers, Need::Required)) {
        // The cast keeps only the low 32 bits, so -1 becomes 0xFFFFFFFF.
        modifierFlags_ = static_cast<std::uint32_t>(*flags);
    }
    usePartialWindowName_ =
        archive.flag(VNL_Key_UsePartialWindowName, Need::Required).value_or(false);
    // Not required: when absent the name stays empty and writeTo leaves the key out.
    windowName_ = archive.string(VNL_Key_WindowName);
}

std::string VNLMouseAction::pointText(VNLPoint point) {
    return "{" + numberText(point.x) + ", " + numberText(point.y) + "}";
}

// "{12.5, 40}" gives the inner text "12.5, 40", which is split at the first comma into "12.5" and
// " 40", so the point is {12.5, 40}. "{1,2,3}" fails because "2,3" does not parse, and "{}" fails
// because it has no comma.
std::optional<VNLPoint> VNLMouseAction::pointFromText(std::string_view text) {
    if (text.size() < 2 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    text = text.substr(1, text.size() - 2);
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto x = numberFrom(text.substr(0, comma));
    auto y = numberFrom(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return VNLPoint{*x, *y};
}

std::optional<std::string> VNLMouseAction::actionDescriptor() const {
    const VNL_Constant_Server& layout = layoutService();
    const std::string_view format = layout.captureModeShortFormatString(locationType_);
    const std::string_view operationName = layout.mouseActionString(operation_).value_or("");
    double x = location_.x;
    // Types 3 and 6 keep x as a fraction, shown as a percentage: 0.25 shows as 25. The product is
    // computed at float precision.
    if (locationType_ == 3 || locationType_ == 6) {
        x = static_cast<double>(static_cast<float>(x) * 100.0f);
    }
    const std::string window = windowName_.value_or("");
    // An unknown operation gives an empty name and an absent window gives an empty string; y is
    // passed before x.
    return fillFormat(format, {operationName, location_.y, x, std::string_view(window)});
}

void VNLMouseAction::writeTo(plist::Dict& dict) const {
    VNLAction::writeTo(dict);
    put(dict, VNL_Key_Mouse_Op, plist::Value(operation_));
    put(dict, VNL_Key_LocationType, plist::Value(locationType_));
    put(dict, VNL_Key_Location, pointText(location_));
    put(dict, VNL_Key_Modifiers, plist::Value(static_cast<std::int64_t>(modifierFlags_)));
    // The flag is stored as the integer 0 or 1.
    put(dict, VNL_Key_UsePartialWindowName, plist::Value(std::int64_t{usePartialWindowName_}));
    if (windowName_)
        put(dict, VNL_Key_WindowName, *windowName_);
}

}  // namespace vnl::app
