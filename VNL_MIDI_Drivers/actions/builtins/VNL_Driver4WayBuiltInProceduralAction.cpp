/*
 * Runs a trackball's built-in procedure as a mouse drag. The constructor picks the point
 * calculator and point index from the procedure number. ExecuteSub starts the gesture at the first
 * nonzero value, and once it has started, Move shifts the current point by a speed-scaled distance
 * for each value. The master timer calls TimerWorkTask, which posts the point only when it has
 * changed since the last post. A zero value ends the drag, leaves the timer and returns the
 * pointer.
 */
#include "VNL_MIDI_Drivers/actions/builtins/VNL_Driver4WayBuiltInProceduralAction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "platform/log/Log.h"

using Action = VNL_Driver4WayBuiltInProceduralAction;

namespace {

constexpr std::uint32_t kFirstViewerProcedure = 4;
constexpr std::uint32_t kLastViewerProcedure = 61;
constexpr std::uint32_t kFirstWheel = 4;
constexpr std::uint32_t kLastWheel = 6;
constexpr std::uint32_t kFirstAdjustedWheel = 14;
constexpr std::uint32_t kLastAdjustedWheel = 16;
constexpr std::uint32_t kFirstPuckProcedure = 512;
constexpr std::uint32_t kLastPuckProcedure = 515;
// The keyset's trackball sensitivity s makes each movement (s + 2) / 30 of
// the table's pixels; without a keyset, the default sensitivity.
constexpr float kSensitivityOffset = 2;
constexpr float kSensitivityScale = 30;
constexpr float kDefaultSensitivity = 8;

// A control without one gives no context, and so the constructor gets no master timer.
DriverContext* ContextOf(const VNL_DriverControl* control) {
    return control ? control->Context() : nullptr;
}

}  // namespace

// Entry 45 is 1.06, as measured, not 1.16.
const std::array<float, Action::kMaxSpeed + 1> Action::kVNLTrackballValueMap{
    0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.1f,  0.12f, 0.13f,
    0.15f, 0.17f, 0.19f, 0.21f, 0.23f, 0.25f, 0.27f, 0.3f,  0.32f, 0.35f, 0.37f, 0.4f,  0.43f,
    0.45f, 0.48f, 0.51f, 0.54f, 0.57f, 0.61f, 0.64f, 0.67f, 0.71f, 0.74f, 0.78f, 0.82f, 0.86f,
    0.9f,  0.94f, 0.98f, 1.02f, 1.07f, 1.11f, 1.06f, 1.21f, 1.26f, 1.31f, 1.37f, 1.43f, 1.49f,
    1.55f, 1.61f, 1.68f, 1.76f, 1.83f, 1.92f, 2.01f, 2.1f,  2.21f, 2.34f, 2.48f, 2.67f,
};

bool Action::Is4WayProcedure(std::uint32_t procedure) {
    return (kFirstViewerProcedure <= procedure && procedure <= kLastViewerProcedure) ||
           (kFirstPuckProcedure <= procedure && procedure <= kLastPuckProcedure);
}

// Procedure 15 gets the adjusted colour-correction calculator at point index 1, and 513 gets the
// colour board at puck 1; other numbers from 4 to 61 get no calculator, so their point is the
// viewer window's corner.
Action::VNL_Driver4WayBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                              VNL_DriverControl* owningControl)
    : VNL_DriverBuiltInProceduralAction(dictionary, owningControl),
      VNLMasterTimerTriggeredClient(
          ContextOf(owningControl) ? ContextOf(owningControl)->MasterTimer() : nullptr,
          kTimerInterval) {
    if (!Is4WayProcedure(ProcedureNumber())) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "trackball built-in procedure %u is not known; the trackball does nothing",
                        ProcedureNumber());
    } else if (ProcedureIn(kFirstWheel, kLastWheel)) {
        SetCalculator(&VNL_Driver_FCP_ColorCorrectPointCalculator::DefaultPointCalculator());
        SetPointIndex(ProcedureNumber() - kFirstWheel);
    } else if (ProcedureIn(kFirstAdjustedWheel, kLastAdjustedWheel)) {
        SetCalculator(
            &VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator::DefaultPointCalculator());
        SetPointIndex(ProcedureNumber() - kFirstAdjustedWheel);
    } else if (IsColorBoardProcedure()) {
        UseColorBoard();
        SetPointIndex(ProcedureNumber() - kFirstPuckProcedure);
    }
}

bool Action::IsColorBoardProcedure() const {
    return ProcedureIn(kFirstPuckProcedure, kLastPuckProcedure);
}

void Action::ExecuteSub(ControlAxis axis, std::int32_t value) {
    if (!Is4WayProcedure(ProcedureNumber())) {
        return;
    }
    // Zero is the ball at rest: it ends a started drag and is ignored otherwise.
    if (value == 0) {
        if (Started()) {
            EndAction(axis, 0);
            lastRun_ = Now();
        }
        return;
    }
    if (Started()) {
        Move(axis, value);
    } else if (OkayToStart() && StartAction(axis, value)) {
        lastRun_ = Now();
        // Cleared so that the first timer tick posts the start point, unless that point is the
        // origin itself.
        lastPosted_ = {};
        AddToMasterTimer();
    }
}

void Action::Move(ControlAxis axis, std::int32_t value) {
    const VNL_DriverKeyset* keyset = OwningKeyset();
    const float sensitivity = keyset ? keyset->GetTrackballSensitivity() : kDefaultSensitivity;
    const float factor = (sensitivity + kSensitivityOffset) / kSensitivityScale;
    // The magnitude is taken in 64 bits because the absolute value of the lowest 32-bit integer
    // does not fit in 32 bits; speeds above 63 use the table's last entry.
    const auto speed = std::min<std::size_t>(
        static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(value))), kMaxSpeed);
    // At the default sensitivity 8 the factor is (8 + 2) / 30 = 1/3, so value 20 moves 20 × 1/3 ×
    // 0.3 = 2 pixels and value -100 moves about -100 × 1/3 × 2.67 = -89 pixels.
    const float distance = static_cast<float>(value) * factor * kVNLTrackballValueMap[speed];
    Point point = CurrentPoint();
    (axis == ControlAxis::First ? point.x : point.y) += distance;
    if (IsColorBoardProcedure() && ColorBoard()) {
        ColorBoard()->PinColorPuckToBounds(point);
    }
    SetCurrentPoint(point);
}

void Action::TimerWorkTask(void*) {
    const Point point = CurrentPoint();
    // A resting ball leaves the point unchanged, so nothing is posted between movements.
    if (point == lastPosted_ || !Procedures()) {
        return;
    }
    lastPosted_ = point;
    if (EventOutput* events = Events()) {
        events->PostMouseContinueEvent(point, ModifierBits(), Click());
    }
    lastRun_ = Now();
    if (IsColorBoardProcedure() && ColorBoard()) {
        ShowPuckValues();
    }
}

// The tab is the one the drag's start found: the board is not searched again
// on every step.
void Action::ShowPuckValues() {
    // Tab 0 shows the puck's angle and percentage, the other tabs only the percentage, each
    // rounded to a whole number.
    const auto [degrees, percent] = ColorBoard()->GetDegreesAndPercentFromCoords(CurrentPoint());
    const char* name = VNL_Driver_FCPX_ColorBoardPointCalculator::kPuckNames[PointIndex()];
    char text[kPuckTextSize];
    if (ColorBoard()->ShownColorBoardTab() == 0) {
        std::snprintf(text, sizeof text, "%s: %.0f, %.0f", name, degrees, percent);
    } else {
        std::snprintf(text, sizeof text, "%s: %.0f", name, percent);
    }
    ShowPuckText(text);
}

bool Action::StartAction(ControlAxis axis, std::int32_t value) {
    return StartFromPointer(axis, value);
}

void Action::EndAction(ControlAxis axis, std::int32_t value) {
    // The timer leaves first, so no tick can post a drag step after the button has gone up.
    RemoveFromMasterTimer();
    EndAtSavedPointer(axis, value);
}

bool Action::SetupCursorLocation(Point& point) {
    if (IsColorBoardProcedure()) {
        // Pucks take their place from the colour board rather than from a window; on failure the
        // point stays at the origin and false is returned.
        point = {};
        return ColorBoard() && ColorBoard()->GetCoordinatesForColorPuck(PointIndex(), point);
    }
    return VNL_DriverBuiltInProceduralAction::SetupCursorLocation(point);
}

// Only the viewer procedures name a window; the pucks find their point through the board instead.
bool Action::GetDestinationWindowName(std::string& name) const {
    if (ProcedureIn(kFirstViewerProcedure, kLastViewerProcedure)) {
        name = kViewerWindow;
        return true;
    }
    return false;
}
