#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverContinuousMouseAction.h"

#include "VNL_MIDI_Drivers/services/EventOutput.h"

void VNL_DriverContinuousMouseAction::Execute(ControlAxis axis, std::int32_t value,
                                              VNL_MIDIMessage*) {
    if (!Started()) {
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
    const bool vertical = operation == kVerticalMove || operation == kVerticalDrag ||
                          operation == kVerticalScrollWheel;
    if (operation != kHorizontalScrollWheel && operation != kVerticalScrollWheel) {
        MoveBy(vertical, step);
        return;
    }
    Advance(vertical, step);
    EventOutput* events = Events();
    if (events && vertical) {
        events->PostVerticalScrollWheelContinueEvent(static_cast<std::int32_t>(step));
    } else if (events) {
        events->PostHorizontalScrollWheelContinueEvent(static_cast<std::int32_t>(step));
    }
}

void VNL_DriverContinuousMouseAction::MoveBy(bool vertical, float step) {
    Advance(vertical, step);
    if (EventOutput* events = Events()) {
        events->PostMouseContinueEvent(CurrentPoint(), ModifierBits(), Click());
    }
}

void VNL_DriverContinuousMouseAction::Advance(bool vertical, float step) {
    Point point = CurrentPoint();
    (vertical ? point.y : point.x) += step;
    SetCurrentPoint(point);
}
