// A control takes (value, axis), its action (axis, value), and a decoded event
// lists the value before the axis. Every line marked "swapped" gives the two
// the other way round, or an axis as a bare number, and must not compile; with
// VNL_CALLS_IN_ORDER the same calls in their right order must.

#include <cstdint>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

ControlEvent Operate(VNL_DriverControl& control, VNL_DriverAction& action, std::int32_t value,
                     ControlAxis axis) {
#ifdef VNL_CALLS_IN_ORDER
    control.Execute(value, axis, nullptr);
    control.SetValueAndDisplay(axis, value);
    action.Execute(axis, value, nullptr);
    action.Execute(ControlAxis::First, 1, nullptr);
    return ControlEvent{vnl::common::ControlGroup::Trackballs, 0, value, axis};
#else
    control.Execute(axis, value, nullptr);  // swapped
    control.SetValueAndDisplay(value, axis);  // swapped
    action.Execute(value, axis, nullptr);  // swapped
    action.Execute(0, 1, nullptr);  // swapped
    return ControlEvent{vnl::common::ControlGroup::Trackballs, 0, axis, value};  // swapped
#endif
}
