/*
 * Builds a mouse action from its archived dictionary: operation, modifier flags, location type,
 * window name and an "{x, y}" location. The mixin's click flag is derived from the operation.
 * Execute hands presses and releases to the mixin's ExecuteSub. SetupCursorLocation then supplies
 * the start point, either the stored screen point or a window frame from the agent offset by
 * PointInWindow.
 */
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverMouseAction.h"

#include <charconv>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/events/DriverModifierKeys.h"
#include "VNL_MIDI_Drivers/model/ArchiveText.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

namespace keys = vnl::common;

std::uint32_t ReadOperation(const vnl::plist::Dict& dictionary) {
    // A missing key reads 0, which is no listed operation, so it neither clicks nor moves along y.
    return static_cast<std::uint32_t>(dictionary.int32(keys::VNL_Key_Mouse_Op).value_or(0));
}

std::uint16_t ReadModifiers(const vnl::plist::Dict& dictionary) {
    const auto flags = dictionary.int64(keys::VNL_Key_Modifiers);
    // Missing flags mean no modifier keys.
    return flags ? ModifiersForEventFlags(static_cast<std::uint32_t>(*flags)) : 0;
}

DriverContext* ContextOf(const VNL_DriverControl* control) {
    return control ? control->Context() : nullptr;
}

// Leading spaces are skipped, but any trailing character fails. " 34" parses and "12 " does not,
// so "{12 , 34}" is refused.
std::optional<double> ParseNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

VNL_DriverMouseAction::VNL_DriverMouseAction(const vnl::plist::Dict& dictionary,
                                             VNL_DriverControl* owningControl)
    : VNL_DriverAction(dictionary, owningControl),
      VNL_Driver_MouseMixin(ContextOf(owningControl), ReadModifiers(dictionary),
                            IsClickOperation(ReadOperation(dictionary))),
      operation_(ReadOperation(dictionary)),
      locationType_(static_cast<std::uint32_t>(
          dictionary.int32(keys::VNL_Key_LocationType).value_or(kPointerLocation))),
      partialWindowName_(dictionary.int32(keys::VNL_Key_UsePartialWindowName).value_or(0) != 0),
      windowName_(
          vnl::driver::ReadArchiveText(dictionary, keys::VNL_Key_WindowName, kWindowNameSize)
              .value_or(std::string{})) {
    if (const std::string* text = dictionary.string(keys::VNL_Key_Location)) {
        // Text that does not parse is logged and location_ keeps its default. A missing key logs
        // nothing.
        if (const auto point = ParseLocation(*text)) {
            location_ = *point;
        } else {
            VNL_LOG_LIMITED(LOG_ERR,
                            "VNL_DriverMouseAction: location \"%.40s\" is not \"{x, y}\"; (0, 0)",
                            text->c_str());
        }
    }
}

VNL_DriverMouseAction::~VNL_DriverMouseAction() = default;

bool VNL_DriverMouseAction::IsClickOperation(std::uint32_t operation) {
    // Moves and scroll wheels send no button.
    return operation == kClick || operation == kHorizontalDrag || operation == kVerticalDrag ||
           operation == k360Drag;
}

std::optional<VNL_DriverMouseAction::Point> VNL_DriverMouseAction::ParseLocation(
    std::string_view text) {
    // The first '{' and the last '}' are used, and text outside them is ignored. A '}' before the
    // '{' is refused.
    const std::size_t open = text.find('{');
    const std::size_t close = text.rfind('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    const std::string_view inside = text.substr(open + 1, close - open - 1);
    // The first comma splits the pair, so "{1,2,3}" fails because "2,3" is not a number.
    const std::size_t comma = inside.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    const auto x = ParseNumber(inside.substr(0, comma));
    const auto y = ParseNumber(inside.substr(comma + 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return Point{*x, *y};
}

void VNL_DriverMouseAction::Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage*) {
    ExecuteSub(axis, value);
    // The value is recorded after ExecuteSub has acted on it.
    lastValue_ = value;
}

// The window requests wait for the agent's answer; without one the gesture
// does not start (never at a made-up point). A gesture at the pointer asks
// nothing (StartsAtPointer).
bool VNL_DriverMouseAction::SetupCursorLocation(Point& point) {
    // Reset first so that a false return leaves no stale point.
    point = Point{};
    if (locationType_ == kScreenLocation) {
        point = location_;
        return true;
    }
    AgentRequests* agent = Agent();
    // Pointer gestures never need a point here, because StartAction checks StartsAtPointer first.
    // Types above kScreenLocation are refused.
    if (!agent || locationType_ == kPointerLocation || locationType_ > kScreenLocation) {
        return false;
    }
    Point position;
    WindowSize size;
    if (!agent->RequestPositionAndSizeForWindowName(windowName_, partialWindowName_, position,
                                                    size)) {
        return false;
    }
    const auto found = PointInWindow(position, size.width, size.height);
    if (found) {
        point = *found;
    }
    return found.has_value();
}

std::optional<VNL_DriverMouseAction::Point> VNL_DriverMouseAction::PointInWindow(
    Point position, double width, double height) const {
    // The fraction is the stored single-precision number.
    const double fraction = static_cast<float>(location_.x);
    const double top = position.y + location_.y;
    // Top offsets count down from the frame's y and bottom offsets count up from y + height. With
    // y 100, height 600 and offset 20, top is 120 and bottom is 680.
    const double bottom = position.y + height - location_.y;
    switch (locationType_) {
        case kWindowLeftTop:
            return Point{position.x + location_.x, top};
        case kWindowRightTop:
            // For right types, x is measured back from the right edge.
            return Point{position.x + width - location_.x, top};
        case kWindowFractionTop:
            return Point{position.x + fraction * width, top};
        case kWindowLeftBottom:
            return Point{position.x + location_.x, bottom};
        case kWindowRightBottom:
            return Point{position.x + width - location_.x, bottom};
        case kWindowFractionBottom:
            return Point{position.x + fraction * width, bottom};
        // kPointerLocation and kScreenLocation are settled in SetupCursorLocation before this is
        // reached.
        default:
            return std::nullopt;
    }
}
