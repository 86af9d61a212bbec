/*
 * Executes an encoder's or fader's MIDI action, thinning custom messages by a bit shift and
 * rerouting native messages on a channel-strip unit.
 */
#include "VNL_MIDI_Drivers/actions/VNL_DriverEncoderMIDIAction.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/TesselIOProcessor.h"
#include "platform/plist/Value.h"

namespace {

// Only the low five bits of the resolution count as a shift.
constexpr std::uint32_t kShiftMask = 0x1F;

}  // namespace

// A missing resolution reads as 0, which turns the shift off.
VNL_DriverEncoderMIDIAction::VNL_DriverEncoderMIDIAction(const vnl::plist::Dict& dictionary,
                                                         VNL_DriverControl* owningControl)
    : VNL_DriverMIDIAction(dictionary, owningControl),
      resolution_(dictionary.uint32(vnl::common::VNL_Key_FaderResolution).value_or(0)) {}

bool VNL_DriverEncoderMIDIAction::ChannelStripUnit() const {
    const auto* processor = dynamic_cast<const TesselIOProcessor*>(IOProcessor());
    return processor && IsChannelStripMode(processor->Mode());
}

void VNL_DriverEncoderMIDIAction::Execute(std::uint32_t axis, std::int32_t value,
                                          VNL_MIDIMessage* message) {
    if (Mode() == kCustomMode && resolution_ != 0) {
        // Resolution 3 turns 1000 into 125; a following 1001 also gives 125 and is dropped.
        value >>= (resolution_ & kShiftMask);
        if (value == lastSent_) {
            return;
        }
        lastSent_ = value;
    } else if (Mode() == kNativeMode && ChannelStripUnit()) {
        // Returns without calling the base Execute, so the incoming message is not forwarded and
        // lastValue_ keeps its old value.
        SendHardwareMessageFor(value);
        return;
    }
    VNL_DriverMIDIAction::Execute(axis, value, message);
}
