#pragma once
// One decoded input of the unit: which control moved and how. The decoders
// return one for a message of theirs (none for a message that is not), the I/O
// processor records and dispatches it, and the control of that address in the
// selected layer executes it.

#include <cstdint>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlAxis.h"

struct ControlEvent {
    // ControlGroup::None: the message was the unit's, but moved no control.
    vnl::common::ControlGroup group = vnl::common::ControlGroup::None;
    std::uint32_t control = 0;
    // 1 pressed and 0 released for switches; a signed step for encoders, the
    // jog, the shuttle and trackballs; the position for faders.
    std::int32_t value = 0;
    // Which of a trackball's two directions moved; the first for every other
    // control.
    ControlAxis axis = ControlAxis::First;

    bool CarriesControl() const { return group != vnl::common::ControlGroup::None; }
    bool operator==(const ControlEvent&) const = default;
};
