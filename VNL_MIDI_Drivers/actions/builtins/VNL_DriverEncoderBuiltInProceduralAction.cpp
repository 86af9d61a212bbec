/*
 * Sets up a knob's procedure and turns each turn into pointer or scroll events. The constructor
 * picks a point calculator and point index from the procedure number. ExecuteSub then sends each
 * value one of three ways: puck procedures drag the pointer up or down, the two-position procedure
 * drags to one of two offsets from the press, and the rest post sideways scroll amounts scaled by
 * speed. StartAction records startPoint_ and sets inGesture_, EndAction clears it, and
 * lastStepTime_ spaces out the steps within a gesture.
 */
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverEncoderBuiltInProceduralAction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_Color_SecondariesPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "platform/log/Log.h"

using Action = VNL_DriverEncoderBuiltInProceduralAction;

namespace {

constexpr std::uint32_t kFirstViewerProcedure = 4;
constexpr std::uint32_t kLastViewerProcedure = 61;
constexpr std::uint32_t kFirstSecondaries = 256;
constexpr std::uint32_t kTwoPositionProcedure = 257;
constexpr std::uint32_t kFirstPuckProcedure = 516;
constexpr std::uint32_t kLastPuckProcedure = 519;
// Puck procedures' point index is the puck, 4 to 7.
constexpr std::uint32_t kFirstPuck =
    VNL_Driver_FCPX_ColorBoardPointCalculator::kFirstPuckOfOtherTabs;
// The two-position control's positions below the start point.
constexpr double kTwoPositionUp = 24;
constexpr double kTwoPositionDown = 10;

struct Range {
    std::uint32_t from;
    std::uint32_t to;
};
// Ranges are inclusive. The constructor marks these numbers with secondariesDirection_, which
// flips the sign of the scroll amount.
constexpr std::array<Range, 2> kReversedSecondaries{Range{276, 278}, Range{287, 289}};

enum class Calculator { ColorCorrect, Adjusted, WithLimits };
// Numbers from..to use the calculator at point index (number - indexBase).
struct CalculatorRow {
    Range numbers;
    Calculator calculator;
    std::uint32_t indexBase;
};
// Only numbers from 4 to 50 appear here, and the rows don't overlap, so at most one row matches.
// For example, 10 uses ColorCorrect at index 6, 20 uses Adjusted at index 6, and 49 uses
// WithLimits at index 15. Other numbers in 4-61 keep whatever calculator and index the base
// constructor set.
constexpr std::array kViewerRows{
    CalculatorRow{{4, 6}, Calculator::ColorCorrect, 4},
    CalculatorRow{{7, 9}, Calculator::ColorCorrect, 7},
    CalculatorRow{{10, 10}, Calculator::ColorCorrect, 4},
    CalculatorRow{{14, 16}, Calculator::Adjusted, 14},
    CalculatorRow{{17, 19}, Calculator::Adjusted, 17},
    CalculatorRow{{20, 20}, Calculator::Adjusted, 14},
    CalculatorRow{{37, 37}, Calculator::WithLimits, 34},
    CalculatorRow{{42, 42}, Calculator::WithLimits, 34},
    CalculatorRow{{47, 47}, Calculator::WithLimits, 34},
    CalculatorRow{{49, 50}, Calculator::WithLimits, 34},
};

// Returns the shared default instances. ColorCorrect, and any value not listed in the switch,
// falls through to the plain colour-correct calculator.
const VNL_Driver_PointCalculator& TableCalculator(Calculator calculator) {
    switch (calculator) {
        case Calculator::Adjusted:
            return VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator::DefaultPointCalculator();
        case Calculator::WithLimits:
            return VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator::DefaultPointCalculator();
        case Calculator::ColorCorrect:
            break;
    }
    return VNL_Driver_FCP_ColorCorrectPointCalculator::DefaultPointCalculator();
}

bool In(std::uint32_t number, Range range) {
    return range.from <= number && number <= range.to;
}

bool IsReversedSecondaries(std::uint32_t procedure) {
    return std::ranges::any_of(kReversedSecondaries,
                               [procedure](Range range) { return In(procedure, range); });
}

// A null control is never a ring.
bool IsTrackballRing(const VNL_DriverControl* control) {
    if (!control) {
        return false;
    }
    const std::string_view name = control->Name();
    // The ring knobs are named "Trackball Ring <digit>".
    constexpr std::size_t kSuffix = 2;
    // Drops the last two characters and compares what is left, so "Trackball Ring 2" matches.
    // Names shorter than two characters are rejected before substr can underflow.
    return name.size() >= kSuffix &&
           name.substr(0, name.size() - kSuffix) == Action::kTrackballRingName;
}

}  // namespace

// Row 0 is for knobs and row 1 for trackball rings. The column is the turn speed, |value| clamped
// to 10.
const std::array<std::array<std::int32_t, Action::kMaxStepSpeed + 1>, 2>
    Action::kFerruleFCPLevelValueMap{{
        {0, 1, 2, 5, 9, 15, 21, 28, 36, 45, 55},
        {0, 1, 3, 9, 17, 27, 39, 53, 69, 87, 107},
    }};

bool Action::IsEncoderProcedure(std::uint32_t procedure) {
    return In(procedure, {kFirstViewerProcedure, kLastViewerProcedure}) ||
           procedure == kTwoPositionProcedure || IsReversedSecondaries(procedure) ||
           In(procedure, {kFirstPuckProcedure, kLastPuckProcedure});
}

Action::VNL_DriverEncoderBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                                 VNL_DriverControl* owningControl)
    : VNL_DriverBuiltInProceduralAction(dictionary, owningControl),
      ring_(IsTrackballRing(owningControl)) {
    const std::uint32_t procedure = ProcedureNumber();
    SetClick(false);
    // Unknown numbers keep the default of no click and no calculator set here. ExecuteSub checks
    // again and ignores them.
    if (!IsEncoderProcedure(procedure)) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "knob built-in procedure %u is not known; the knob does nothing",
                        procedure);
        return;
    }
    // These three branches never overlap with each other. The later table loop only matches
    // numbers 4-50, so it never overwrites what they set.
    if (procedure == kTwoPositionProcedure) {
        SetClick(true);
        SetCalculator(&VNL_Driver_Color_SecondariesPointCalculator::DefaultPointCalculator());
        SetPointIndex(1);
    } else if (IsReversedSecondaries(procedure)) {
        secondariesDirection_ = true;
        SetCalculator(&VNL_Driver_Color_SecondariesPointCalculator::DefaultPointCalculator());
        // For example, 276 gives index 20 and 289 gives index 33.
        SetPointIndex(procedure - kFirstSecondaries);
    } else if (In(procedure, {kFirstPuckProcedure, kLastPuckProcedure})) {
        SetClick(true);
        UseColorBoard();
        // Maps 516-519 onto pucks kFirstPuck to kFirstPuck+3.
        SetPointIndex(procedure - kFirstPuckProcedure + kFirstPuck);
    }
    for (const CalculatorRow& row : kViewerRows) {
        if (In(procedure, row.numbers)) {
            SetCalculator(&TableCalculator(row.calculator));
            SetPointIndex(procedure - row.indexBase);
        }
    }
}

void Action::ExecuteSub(ControlAxis axis, std::int32_t value) {
    const std::uint32_t procedure = ProcedureNumber();
    if (!IsEncoderProcedure(procedure)) {
        return;
    }
    // Puck turns are handled before the step interval check, so every puck value is acted on.
    if (In(procedure, {kFirstPuckProcedure, kLastPuckProcedure})) {
        TurnColorBoardPuck(axis, value);
        return;
    }
    const double now = Now();
    const double interval = ring_ ? kRingStepInterval : kStepInterval;
    if (value == 0) {
        if (inGesture_) {
            EndAction(axis, 0);
        }
        return;
    }
    // Turns arriving within the interval are dropped, not added up.
    if (inGesture_ && now - lastStepTime_ < interval) {
        return;
    }
    // The first non-zero value only starts the gesture and sends nothing. For the two-position
    // control, setting lastStepTime_ makes the first drag wait one interval after the press.
    if (!inGesture_) {
        if (OkayToStart()) {
            inGesture_ = StartAction(axis, value);
            if (procedure == kTwoPositionProcedure) {
                lastStepTime_ = now;
            }
        }
        return;
    }
    if (procedure == kTwoPositionProcedure) {
        TurnTwoPositionControl(value, now);
    } else {
        ScrollControl(value, now);
    }
}

void Action::TurnColorBoardPuck(ControlAxis axis, std::int32_t value) {
    if (!inGesture_) {
        if (value != 0 && OkayToStart()) {
            inGesture_ = StartAction(axis, value);
        }
        return;
    }
    if (value == 0) {
        EndAction(axis, 0);
        return;
    }
    VNL_Driver_FCPX_ColorBoardPointCalculator* board = ColorBoard();
    // Without procedures or a colour board the turn is ignored, but the gesture stays open until a
    // zero value arrives.
    if (!Procedures() || !board) {
        return;
    }
    // A turn to the right moves the puck up.
    Point point = CurrentPoint();
    // Screen y grows downwards. A value of +3 lifts the point 3 pixels before it is pinned inside
    // the puck's bounds.
    point.y -= value;
    board->PinColorPuckToBounds(point);
    SetCurrentPoint(point);
    if (EventOutput* events = Events()) {
        events->PostMouseContinueEvent(point, ModifierBits(), Click());
    }
    ShowPuckValue();
}

void Action::ShowPuckValue() {
    // Uses the second element of the calculator's pair, the percent. It is printed with no
    // decimals after the puck's name, and snprintf cuts the text to kPuckTextSize.
    const double percent = ColorBoard()->GetDegreesAndPercentFromCoords(CurrentPoint()).second;
    char text[kPuckTextSize];
    std::snprintf(text, sizeof text, "%s: %.0f",
                  VNL_Driver_FCPX_ColorBoardPointCalculator::kPuckNames[PointIndex() - kFirstPuck],
                  percent);
    ShowPuckText(text);
}

void Action::TurnTwoPositionControl(std::int32_t value, double now) {
    lastStepTime_ = now;
    // Both on whole pixels: the start is where the press landed.
    const double target = startPoint_.y + (value > 0 ? kTwoPositionUp : kTwoPositionDown);
    Point point = CurrentPoint();
    // Already at the target, so no event is posted.
    if (target == point.y) {
        return;
    }
    point.y = target;
    SetCurrentPoint(point);
    if (EventOutput* events = Events()) {
        events->PostMouseContinueEvent(point, ModifierBits(), Click());
    }
}

void Action::ScrollControl(std::int32_t value, double now) {
    // Casting to 64 bits before abs avoids overflow on the most negative int32.
    const auto speed = std::min<std::size_t>(
        static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(value))), kMaxStepSpeed);
    const std::int32_t level = kFerruleFCPLevelValueMap[ring_ ? 1 : 0][speed];
    // Right turns scroll negatively. Value +4 on a knob gives level 9 and amount -9, and on a ring
    // gives -17. Value -15 is clamped to speed 10 and gives +55 on a knob.
    std::int32_t amount = value > 0 ? -level : level;
    if (secondariesDirection_) {
        amount = -amount;
    }
    if (EventOutput* events = Events()) {
        events->PostHorizontalScrollWheelContinueEvent(amount);
    }
    lastStepTime_ = now;
}

bool Action::StartAction(ControlAxis axis, std::int32_t value) {
    if (!StartFromPointer(axis, value)) {
        return false;
    }
    // Saved only when the pointer start succeeds. TurnTwoPositionControl measures its targets from
    // this point.
    startPoint_ = CurrentPoint();
    return true;
}

void Action::EndAction(ControlAxis axis, std::int32_t value) {
    // Cleared before restoring the pointer, so the next non-zero value starts a new gesture.
    inGesture_ = false;
    EndAtSavedPointer(axis, value);
}

bool Action::SetupCursorLocation(Point& point) {
    if (In(ProcedureNumber(), {kFirstPuckProcedure, kLastPuckProcedure})) {
        point = {};
        // The point is zeroed and then filled with the puck's coordinates. It returns false when
        // there is no board or no coordinates.
        return ColorBoard() && ColorBoard()->GetCoordinatesForColorPuck(PointIndex(), point);
    }
    return VNL_DriverBuiltInProceduralAction::SetupCursorLocation(point);
}

bool Action::GetDestinationWindowName(std::string& name) const {
    const std::uint32_t procedure = ProcedureNumber();
    if (In(procedure, {kFirstViewerProcedure, kLastViewerProcedure})) {
        name = kViewerWindow;
        return true;
    }
    // The puck procedures 516-519 give no window name here.
    if (procedure == kTwoPositionProcedure || secondariesDirection_) {
        name = kColorWindow;
        return true;
    }
    return false;
}
