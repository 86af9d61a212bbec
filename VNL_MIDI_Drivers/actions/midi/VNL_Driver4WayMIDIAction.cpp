/*
 * Wraps the MIDI action for a trackball. Execute lets a rest value through and asks Accept about
 * every movement; Accept compares the axis's last accepted time with the interval that the 4-way
 * control derives from the keyset's sensitivity. GetCustomMessage swaps in the second stored
 * message for axis 1.
 */
#include "VNL_MIDI_Drivers/actions/midi/VNL_Driver4WayMIDIAction.h"

#include <algorithm>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

// The second message is read only in custom mode; otherwise it stays empty.
VNL_Driver4WayMIDIAction::VNL_Driver4WayMIDIAction(const vnl::plist::Dict& dictionary,
                                                   VNL_DriverControl* owningControl)
    : VNL_DriverMIDIAction(dictionary, owningControl),
      second_(Mode() == kCustomMode
                  ? ReadStoredMessage(dictionary, vnl::common::VNL_Key_MIDIMessage2)
                  : StoredMessage{}) {}

bool VNL_Driver4WayMIDIAction::Accept(ControlAxis axis) {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    VNL_DriverKeyset* keyset = owningControl_ ? owningControl_->Keyset() : nullptr;
    // Without a context or a keyset nothing is thinned: every movement passes.
    if (!context || !keyset) {
        return true;
    }
    const double now = context->Now();
    // A stored sensitivity outside 0 to 100 takes the nearer end.
    const float stored = keyset->GetTrackballSensitivity();
    // Example: a stored 150 becomes 100, -5 or NaN becomes 0, and 42.7 becomes 42 after
    // truncation.
    const auto sensitivity =
        static_cast<std::uint32_t>(stored > 0.0f ? std::min(stored, 100.0f) : 0.0f);
    double& last = lastAccepted_[AxisIndex(axis)];
    // Only accepted movements stamp the axis, so a steady stream sends one movement per interval
    // instead of restarting the wait each time.
    if (last + VNL_Driver4WayControl::TimeIntervalFromSensitivity(sensitivity) > now) {
        return false;
    }
    last = now;
    return true;
}

void VNL_Driver4WayMIDIAction::Execute(ControlAxis axis, std::int32_t value,
                                       VNL_MIDIMessage* message) {
    // A zero value skips Accept, so it neither waits nor stamps the axis.
    if (value != 0 && !Accept(axis)) {
        return;
    }
    VNL_DriverMIDIAction::Execute(axis, value, message);
}

std::uint32_t VNL_Driver4WayMIDIAction::GetCustomMessage(ControlAxis axis, std::int32_t value,
                                                         std::uint8_t* buffer) {
    if (Mode() != kCustomMode) {
        return 0;
    }
    // Axis 1 uses the second message; axis 0 and any higher axis use the first, through AxisIndex.
    return FillPlaceholders(AxisIndex(axis) == 1 ? second_ : CustomMessage(), value, buffer);
}
