/*
 * Each public operation that needs the board first calls GetColorBoardMode, which picks the search
 * by Version(): the tab radio group from 10.3, the tabs' element values before. A search sets tab_
 * and, when its reference point can be read, places the board through PlaceBoard into origin_ and
 * centreLine_. The default-puck, reset-button, pinning and degree/percent arithmetic then read
 * those fields. Element numbers come from kFCPX_Element_IDs by Version() and tab, and the puck and
 * reset-button lookups call Lost when the search or the table gives nothing.
 */
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/BuiltInProcedureState.h"

using Calculator = VNL_Driver_FCPX_ColorBoardPointCalculator;

namespace {

constexpr std::uint32_t kNone = Calculator::kNoElement;

// The board's size before and from version 10.3.
constexpr WindowSize kBoardSize{362, 203};
constexpr WindowSize kBoardSize10_3{359, 200.5};
// Where the board lies from the tab element's parent (before 10.3) and from
// the tab radio group (10.3).
constexpr Calculator::Point kOriginFromTabParent{20, 108};
constexpr double kCentreFromTabParent = 209;
// Example: a radio group at (100, 50) places the origin at (85, 107) and the centre line at 209.
constexpr Calculator::Point kOriginFromRadioGroup{-15, 57};
constexpr double kCentreFromRadioGroup = 159;
// The reset button, from the board's origin.
constexpr Calculator::Point kResetButtonOffset{345, -19};

}  // namespace

// Per version (other, 10.2, 10.3) and tab: the tab's element, then pucks 0 to
// 7 (Shadows, Midtones, Highlights, Global on tab 0, then the same on tabs 1
// and 2).
const std::array<Calculator::VersionElements, Calculator::kVersionCount>
    Calculator::kFCPX_Element_IDs{{
        {{
            {83, {368, 365, 356, 371, kNone, kNone, kNone, kNone}},
            {77, {kNone, kNone, kNone, kNone, 627, 624, 621, 630}},
            {65, {kNone, kNone, kNone, kNone, 499, 496, 493, 502}},
        }},
        {{
            {84, {360, 357, 350, 363, kNone, kNone, kNone, kNone}},
            {79, {kNone, kNone, kNone, kNone, 610, 607, 604, 613}},
            {65, {kNone, kNone, kNone, kNone, 486, 483, 480, 489}},
        }},
        {{
            {kNone, {273, 268, 258, 278, kNone, kNone, kNone, kNone}},
            {kNone, {kNone, kNone, kNone, kNone, 524, 519, 514, 529}},
            {kNone, {kNone, kNone, kNone, kNone, 398, 393, 388, 403}},
        }},
    }};

// Indexed by Version(), like kFCPX_Element_IDs.
const std::array<std::uint32_t, Calculator::kVersionCount> Calculator::kFCPX_Timecode_Field_IDs{
    317, 318, 31};

const std::array<double, Calculator::kPuckCount> Calculator::kDefaultPuckCoords{
    180, 214.32, 249.15, 109.85, 90.4, 179.44, 268.79, 9};

// Both are kept by reference and must outlive the calculator.
Calculator::VNL_Driver_FCPX_ColorBoardPointCalculator(const DriverContext& context,
                                                      const BuiltInProcedureState& procedures)
    : context_(context), procedures_(procedures) {}

AgentRequests& Calculator::Agent() const {
    return context_.Agent();
}

bool Calculator::GetPointOfInterestForWindowSize(WindowSize, std::uint32_t, Point&) const {
    return false;
}

std::uint32_t Calculator::Version() const {
    // Any reported version past the tables' last index uses the last row; for example, 5 gives 2.
    return std::min(procedures_.FCPXVersion(), kVersionCount - 1);
}

const Calculator::TabElements& Calculator::ElementsOf(std::uint32_t tab) const {
    return kFCPX_Element_IDs[Version()][tab];
}

WindowSize Calculator::BoardSize() const {
    return Version() >= BuiltInProcedureState::kFCPXVersion10_3 ? kBoardSize10_3 : kBoardSize;
}

bool Calculator::GetColorBoardMode() {
    return Version() >= BuiltInProcedureState::kFCPXVersion10_3 ? SearchTabByRadioGroup()
                                                                : SearchTabByValue();
}

// The shown tab's element has a value other than 0. The board hangs below
// the tab's parent; when the parent cannot be read the board is where it was
// last found (never again shifted by the offset), and nowhere before that.
bool Calculator::SearchTabByValue() {
    AgentRequests& agent = Agent();
    for (std::uint32_t tab = 0; tab < kTabCount; ++tab) {
        std::int32_t value = 0;
        const std::uint32_t element = ElementsOf(tab).tab;
        // A tab whose value cannot be read, or reads 0, is passed over; the first nonzero one is
        // taken as shown.
        if (!agent.RequestValueOfElementWithID(element, value) || value == 0) {
            continue;
        }
        tab_ = tab;
        Point parent;
        if (agent.RequestParentPositionOfElementWithID(element, parent)) {
            PlaceBoard(parent, kOriginFromTabParent, kCentreFromTabParent);
        }
        // Returns on the first shown tab even when its parent could not be read, so later tabs are
        // not tried.
        return placed_;
    }
    // No tab answered nonzero: tab_ and the board's place keep their previous values.
    return false;
}

bool Calculator::SearchTabByRadioGroup() {
    std::uint32_t tab = kNoTab;
    if (!Agent().RequestValueOfRadioGroupWithID(kTabRadioGroup, tab)) {
        return false;
    }
    // Any answer of kNoTab or more counts as no tab; for example, 7 becomes 3.
    tab_ = std::min(tab, kNoTab);
    if (tab_ == kNoTab) {
        return false;
    }
    Point group;
    // tab_ is already set when the group's position cannot be read, though the call returns false.
    if (!GetCoordinatesForElementWithID(kTabRadioGroup, group)) {
        return false;
    }
    PlaceBoard(group, kOriginFromRadioGroup, kCentreFromRadioGroup);
    return true;
}

// Every placement replaces both the origin and the centre line, and marks the board as found for
// SearchTabByValue.
void Calculator::PlaceBoard(Point reference, Point offset, double centreOffset) {
    centreLine_ = reference.y + centreOffset;
    origin_ = {reference.x + offset.x, reference.y + offset.y};
    placed_ = true;
}

bool Calculator::Lost() {
    // Returns false so callers can fail with return Lost().
    tab_ = kNoTab;
    return false;
}

std::uint32_t Calculator::CurrentColorBoardMode() {
    GetColorBoardMode();
    return tab_;
}

bool Calculator::GetCoordinatesForElementWithID(std::uint32_t element, Point& point) {
    return Agent().RequestPositionOfElementWithID(element, point);
}

bool Calculator::GetCoordinatesForColorPuck(std::uint32_t puck, Point& point) {
    // Searches afresh on each call, so the puck's element follows the tab shown now.
    if (puck >= kPuckCount || !GetColorBoardMode()) {
        return Lost();
    }
    const std::uint32_t element = ElementsOf(tab_).pucks[puck];
    // Pucks of another tab are kNone in this tab's row.
    if (element == kNoElement) {
        return Lost();
    }
    return GetCoordinatesForElementWithID(element, point);
}

bool Calculator::GetDefaultCoordinatesForColorPuck(std::uint32_t puck, Point& point) {
    if (puck >= kPuckCount || !GetColorBoardMode() ||
        (tab_ == 0) != (puck < kFirstPuckOfOtherTabs)) {
        return Lost();
    }
    // Example: puck 1 on a board with origin x 85 lies at x 299.32 on the centre line.
    point = {origin_.x + kDefaultPuckCoords[puck], centreLine_};
    return true;
}

bool Calculator::GetCoordinatesForPanelResetButton(Point& point) {
    if (!GetColorBoardMode()) {
        return Lost();
    }
    point = {origin_.x + kResetButtonOffset.x, origin_.y + kResetButtonOffset.y};
    return true;
}

std::uint32_t Calculator::GetTimeCodeFieldForFCPXVersion() const {
    return kFCPX_Timecode_Field_IDs[Version()];
}

bool Calculator::GetCoordinatesForTimecodeField(Point& point) {
    return GetCoordinatesForElementWithID(GetTimeCodeFieldForFCPXVersion(), point);
}

void Calculator::PressAXButton(std::uint32_t which) {
    std::uint32_t element = kNoElement;
    // Any value other than kTimecodeField and 0 to 2 presses nothing.
    if (which == kTimecodeField) {
        element = GetTimeCodeFieldForFCPXVersion();
    } else if (which < kTabCount) {
        element = ElementsOf(which).tab;
    }
    // In the last version row every tab is kNone, so tab presses there send nothing.
    if (element != kNoElement) {
        Agent().RequestPressAXButtonWithID(element);
    }
}

void Calculator::ResetFCPXPaths() {
    AgentRequests& agent = Agent();
    for (std::uint32_t tab = 0; tab < kTabCount; ++tab) {
        // Tabs listed as kNone, as in the last version row, get no path.
        if (const std::uint32_t element = ElementsOf(tab).tab; element != kNoElement) {
            agent.BuildPathToElementWithID(element);
        }
    }
}

bool Calculator::PinColorPuckToBounds(Point& point) const {
    // Uses the board's place from the last search without searching again.
    const WindowSize size = BoardSize();
    // Example: with origin (85, 107) and the 359 x 200.5 board, x 500 becomes 444 and y 100
    // becomes 107.
    const Point pinned{std::clamp(point.x, origin_.x, origin_.x + size.width),
                       std::clamp(point.y, origin_.y, origin_.y + size.height)};
    if (pinned == point) {
        return false;
    }
    point = pinned;
    return true;
}

std::pair<double, double> Calculator::GetDegreesAndPercentFromCoords(Point point) const {
    return {point.x - origin_.x, centreLine_ - point.y};
}
