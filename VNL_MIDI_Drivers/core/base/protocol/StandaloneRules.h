#pragma once
// The message shapes of the expansion units when they run stand-alone. The
// channel-strip units (KD, KDW, KDW2) put strip n on MIDI channel n + 1; the
// TesselKy unit is lit by system-exclusive commands and sends note offs.

#include <cstdint>
#include <optional>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/base/protocol/DeviceMessage.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"

// A value for a rule, or (raw form) the template's placeholders in its place:
// F4 for a switch, F1 for an encoder, FA and FB for the two fader bytes.
struct RuleValue {
    bool raw = false;
    std::int32_t value = 0;

    static constexpr RuleValue Of(std::int32_t value) { return RuleValue{false, value}; }
    static constexpr RuleValue Placeholders() { return RuleValue{true, 0}; }
};

// The KD, KDW or KDW2 rule for the mode (each extends the one before it); none for
// a group the unit has no message for, for the touch row unless the touch answer
// is wanted, and for any other mode.
std::optional<DeviceMessage> ChannelStripRuleMessage(StandaloneMode mode,
                                                     vnl::common::ControlGroup group,
                                                     std::uint32_t control, RuleValue value,
                                                     bool touchAnswer);

// The TesselKy's lamp and colour messages for its LCD, bank and F buttons.
std::optional<DeviceMessage> TesselKyOutgoingRuleMessage(vnl::common::ControlGroup group,
                                                         std::uint32_t control, std::int32_t value);

// The note off a TesselKy button sends (its LCD, bank, F, parameter and action
// buttons).
std::optional<DeviceMessage> TesselKyIncomingNote(vnl::common::ControlGroup group,
                                                  std::uint32_t control, std::int32_t value);
