/*
 * Answers the driver's window and element requests by asking the accessibility search about the
 * front application and turning what it finds into the driver's point and frame records. Window
 * requests match titles through MatchWindowTitle, target requests first localise each target's
 * English name, and element requests look an element up by identifier and then read, set or press
 * it. A missing element, window or attribute, or a non-finite coordinate, gives nothing instead of
 * a value. The only state kept between calls is whether the missing-frames notice was logged.
 */
#include "TesselBackgrounder/AccessibilityRequests.h"

#include <cmath>

#include "TesselBackgrounder/AgentText.h"
#include "platform/log/Log.h"

using vnl::ax::Element;
using vnl::ax::ElementPtr;
using vnl::ax::Role;

namespace {

// Where the driver clicks into an element found by identifier: inside it
// rather than on its top-left corner.
constexpr double kElementClickInset = 17;
// From this version of the editor on, the element below is a point target
// whose position is where to click.
constexpr int kExactPositionVersion = 2;
constexpr std::string_view kExactPositionElement = "_NS:128";

}  // namespace

AccessibilityRequests::AccessibilityRequests(Context context) : context_(std::move(context)) {}

bool AccessibilityRequests::MatchWindowTitle(std::string_view title, std::string_view name,
                                             bool partial) {
    // With partial, an empty name matches no title, so an empty search never picks the first
    // window; without partial, an empty name matches only an empty title.
    if (partial)
        return !name.empty() && title.find(name) != std::string_view::npos;
    return title == name;
}

std::optional<vnl::common::SPointSpec> AccessibilityRequests::ToPointSpec(vnl::ax::Point point) {
    // NaN or infinity cannot be converted to an integer, so either coordinate being non-finite is
    // rejected before truncation.
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
        return std::nullopt;
    return SPointSpec(vnl::common::TruncateTowardZero(point.x),
                      vnl::common::TruncateTowardZero(point.y));
}

std::optional<vnl::common::SPointSpec> AccessibilityRequests::GetGlobalMouse(
    vnl::events::EventSink& sink) {
    auto pointer = sink.pointerPosition();
    // Where the sink cannot tell the pointer, the answer is nothing, not a guessed position.
    if (!pointer)
        return std::nullopt;
    return ToPointSpec({pointer->x, pointer->y});
}

ElementPtr AccessibilityRequests::GetWindowElementWithTitle(std::string_view name, bool partial) {
    auto windows = context_.search.copyFrontApplicationWindowList();
    if (!windows)
        return nullptr;
    // Windows are tried in list order and the first matching title wins; a window whose title
    // cannot be read is skipped here, unlike in GetPosAndSizeForTargetWindow.
    for (const auto& window : *windows) {
        auto title = window->title();
        if (title && MatchWindowTitle(*title, name, partial))
            return window;
    }
    return nullptr;
}

std::optional<vnl::common::SPointSizeSpec> AccessibilityRequests::GetPosAndSizeForWindowElement(
    Element& window) {
    auto position = window.position();
    auto size = window.size();
    if (!position || !size)
        return std::nullopt;
    // All four values must be finite, so one unreadable or infinite coordinate gives no frame at
    // all.
    for (double value : {position->x, position->y, size->width, size->height}) {
        if (!std::isfinite(value))
            return std::nullopt;
    }
    return SPointSizeSpec(position->x, position->y, size->width, size->height);
}

std::optional<vnl::common::SPointSizeSpec> AccessibilityRequests::GetPosAndSizeForWindowName(
    std::string_view name, bool partial) {
    auto window = GetWindowElementWithTitle(name, partial);
    // The window must be raised before its frame is read; a failed raise gives nothing even if the
    // frame could be read.
    if (!window || !window->raise())
        return std::nullopt;
    auto frame = GetPosAndSizeForWindowElement(*window);
    // Logged at most once per object, and only when the desktop has given its own reason for
    // lacking frames; noFramesSaid_ is never cleared.
    if (!frame && !context_.whyNoWindowFrames.empty() && !noFramesSaid_) {
        noFramesSaid_ = true;
        vnl::log::info("agent: window-relative mouse actions and built-ins need the front "
                       "window's frame, which neither its accessibility nor this desktop "
                       "tells (%s); they do nothing here",
                       context_.whyNoWindowFrames.c_str());
    }
    return frame;
}

std::optional<vnl::common::SPointSizeSpec> AccessibilityRequests::GetPosAndSizeFromDesktop(
    const vnl::workspace::Workspace& workspace, std::string_view name, bool partial) {
    auto frames = workspace.frontWindowFrames();
    if (!frames)
        return std::nullopt;
    // The desktop's own list order is searched, and the first title match gives the frame exactly
    // as the desktop tells it.
    for (const auto& frame : *frames) {
        if (MatchWindowTitle(frame.title, name, partial))
            return SPointSizeSpec(frame.x, frame.y, frame.width, frame.height);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> AccessibilityRequests::GetTargetIndexForWindow(
    std::string_view title, std::span<const TargetWindowInfo> targets) {
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // A target whose name has no localised title is passed over; the match is always partial.
        // The index is the target's place in the span, e.g. 1 when the second target is the first
        // to match.
        auto localised = context_.language.Localised(targets[i].name);
        if (localised && MatchWindowTitle(title, *localised, true))
            return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

std::optional<vnl::common::STargetPointSizeSpec>
AccessibilityRequests::GetPosAndSizeForTargetWindow(std::span<const TargetWindowInfo> targets) {
    auto windows = context_.search.copyFrontApplicationWindowList();
    if (!windows)
        return std::nullopt;
    ElementPtr candidate;
    std::uint32_t index = 0;
    // The first window matching any target decides, and within that window the lowest matching
    // target index wins.
    for (const auto& window : *windows) {
        // A window whose title cannot be read ends the request: the order of
        // the windows is what picks the target, and it is no longer known.
        auto title = window->title();
        if (!title)
            return std::nullopt;
        if (auto found = GetTargetIndexForWindow(*title, targets)) {
            candidate = window;
            index = *found;
            break;
        }
    }
    if (!candidate)
        return std::nullopt;
    // For a target with an alternative, the frame comes from a window found by the alternative's
    // localised title, searched partially across all windows, but is reported under the original
    // index.
    if (targets[index].hasAlternative) {
        auto localised = context_.language.Localised(targets[index].alternativeName);
        candidate = localised ? GetWindowElementWithTitle(*localised, true) : nullptr;
        if (!candidate)
            return std::nullopt;
    }
    auto frame = GetPosAndSizeForWindowElement(*candidate);
    if (!frame)
        return std::nullopt;
    return STargetPointSizeSpec(index, frame->x, frame->y, frame->width, frame->height);
}

std::optional<std::int32_t> AccessibilityRequests::GetValueOfElementWithID(
    std::string_view identifier) {
    auto element = context_.search.CopyElement(identifier, kVNL_AXRole_AllValidRoles);
    if (!element)
        return std::nullopt;
    // Whatever IntegerValueForElement returns is passed on as is.
    return VNL_C_AXUtils::IntegerValueForElement(*element);
}

std::optional<std::int32_t> AccessibilityRequests::GetStringValueOfElementWithID(
    std::string_view identifier) {
    auto element = context_.search.CopyElement(identifier, kVNL_AXRole_AllValidRoles);
    if (!element)
        return std::nullopt;
    auto text = VNL_C_AXUtils::CopyStringValueForElement(*element);
    if (!text)
        return std::nullopt;
    // Only the leading integer counts: "  42 fps" gives 42, text without digits gives 0, and a
    // number beyond 32 bits gives nothing.
    return agent_text::LeadingInteger(*text);
}

std::optional<std::uint32_t> AccessibilityRequests::GetValueOfAXRadioGroupWithID(
    std::string_view identifier) {
    auto group = context_.search.CopyElement(identifier, Role::RadioGroup);
    auto buttons = group ? group->children() : std::nullopt;
    if (!buttons)
        return std::nullopt;
    for (std::size_t i = 0; i < buttons->size(); ++i) {
        // The first child whose value is a nonzero number is the selected one; non-numeric values
        // are passed over. Values 0, 1, 0 give index 1; a group with none set gives nothing.
        auto value = (*buttons)[i]->value();
        const double* number = std::get_if<double>(&value);
        if (number != nullptr && *number != 0)
            return static_cast<std::uint32_t>(i);
    }
    return std::nullopt;
}

std::optional<vnl::common::SPointSpec> AccessibilityRequests::GetPositionOfElementWithID(
    std::string_view identifier) {
    auto element = context_.search.CopyElement(identifier, kVNL_AXRole_AllValidRoles);
    auto position = element ? element->position() : std::nullopt;
    if (!position)
        return std::nullopt;
    // The exact position applies only from version 2 on and only for that one identifier; every
    // other element gets 17 added to both coordinates, e.g. (100, 40) becomes (117, 57).
    bool exact =
        context_.versionIndex() >= kExactPositionVersion && identifier == kExactPositionElement;
    if (!exact) {
        position->x += kElementClickInset;
        position->y += kElementClickInset;
    }
    return ToPointSpec(*position);
}

std::optional<vnl::common::SPointSpec> AccessibilityRequests::GetParentPositionOfElementWithID(
    std::string_view identifier) {
    auto element = context_.search.CopyElement(identifier, kVNL_AXRole_AllValidRoles);
    auto parent = element ? element->parent() : nullptr;
    // Nothing when the element, its parent or the parent's position is missing; no inset is added
    // here.
    auto position = parent ? parent->position() : std::nullopt;
    if (!position)
        return std::nullopt;
    return ToPointSpec(*position);
}

bool AccessibilityRequests::SetIntValueAsStringOfElementWithID(std::string_view identifier,
                                                               std::int32_t value) {
    auto field = context_.search.CopyElement(identifier, Role::TextField);
    // Only a text-field element is searched, and the value is written as decimal text, e.g. -5 as
    // "-5".
    return field && VNL_C_AXUtils::SetStringValueForElement(*field, std::to_string(value));
}

bool AccessibilityRequests::SetValueOfAXRadioGroupWithID(std::string_view identifier,
                                                         std::uint32_t index) {
    auto group = context_.search.CopyElement(identifier, Role::RadioGroup);
    auto buttons = group ? group->children() : std::nullopt;
    // An index past the last child gives false rather than pressing anything.
    if (!buttons || index >= buttons->size())
        return false;
    return (*buttons)[index]->press();
}

bool AccessibilityRequests::PressButtonWithID(std::string_view identifier) {
    // Any role is searched, so any element that accepts a press can be pressed.
    auto element = context_.search.CopyElement(identifier, kVNL_AXRole_AllValidRoles);
    return element && element->press();
}
