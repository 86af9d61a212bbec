/*
 * Runs a moving control's gesture. The first nonzero value starts it, if no other gesture holds
 * the driver's slot. Each later nonzero value is a step, and zero ends it. ContinueAction picks
 * the axis from the stored operation, then either drags through StepTo or posts scroll-wheel
 * steps.
 */
#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverContinuousMouseAction.h"

#include "VNL_MIDI_Drivers/services/EventOutput.h"

void VNL_DriverContinuousMouseAction::Execute(ControlAxis axis, std::int32_t value,
                                              VNL_MIDIMessage*) {
    if (!Started()) {
        // A zero before the start is ignored. A refused start leaves Started() false, so the next
        // nonzero value tries again.
        if (value != 0 && OkayToStart()) {
            StartAction(axis, value);
        }
        return;
    }
    if (value != 0) {
        ContinueAction(axis, value);
    } else {
        EndAction(axis, value);
    }
}

// A scroll step still moves the current point, as a drag would, so that the
// end is posted where the gesture's point has got to.
void VNL_DriverContinuousMouseAction::ContinueAction(ControlAxis, std::int32_t value) {
    const auto step = static_cast<float>(value);
    const std::uint32_t operation = Operation();
    // Every operation not named here, including click and the 360 operations, goes along x.
    const bool vertical = operation == kVerticalMove || operation == kVerticalDrag ||
                          operation == kVerticalScrollWheel;
    if (operation != kHorizontalScrollWheel && operation != kVerticalScrollWheel) {
        MoveBy(vertical, step);
        return;
    }
    SetCurrentPoint(Advanced(vertical, step));
    EventOutput* events = Events();
    if (events && vertical) {
        // The step came from an int32 value, so the cast back loses nothing.
        events->PostVerticalScrollWheelContinueEvent(static_cast<std::int32_t>(step));
    } else if (events) {
        events->PostHorizontalScrollWheelContinueEvent(static_cast<std::int32_t>(step));
    }
}

void VNL_DriverContinuousMouseAction::MoveBy(bool vertical, float step) {
    StepTo(Advanced(vertical, step));
}

VNL_DriverContinuousMouseAction::Point VNL_DriverContinuousMouseAction::Advanced(bool vertical,
                                                                                 float step) const {
    // Only a copy moves. The caller decides whether the point is kept (SetCurrentPoint) or posted
    // (StepTo).
    Point point = CurrentPoint();
    (vertical ? point.y : point.x) += step;
    return point;
}
