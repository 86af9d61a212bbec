/*
 * Rewrites the jog wheel's raw message with a step from StepFor, which gathers ticks in
 * accumulator_ and decides when a step is due.
 */
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverJogSpecialAction.h"

namespace {

constexpr std::uint8_t kDataMask = 0x7F;

}  // namespace

// The wheel's own message goes on with its last byte, the tick count,
// replaced by the step.
void VNL_DriverJogSpecialAction::ExecuteRawEthernetMode(ControlAxis, std::int32_t value,
                                                        VNL_MIDIMessage* message) {
    RawMessage raw{};
    const std::uint32_t length = ReadRawMessage(message, raw);
    if (length == 0) {
        return;
    }
    if (const auto step = StepFor(value)) {
        // Only seven bits fit, so a step of -15 goes out as 0x71.
        raw[length - 1] = static_cast<std::uint8_t>(*step & kDataMask);
        SendToRelay(raw.data(), length);
    }
}

std::optional<std::int32_t> VNL_DriverJogSpecialAction::StepFor(std::int32_t value) {
    bool send = false;
    std::int32_t step = value;
    if (value == 0) {
        send = accumulator_ != 0;
        accumulator_ = 0;
    } else if ((value > 0) != (accumulator_ > 0) || accumulator_ == 0) {
        // The first tick of a direction.
        accumulator_ = 0;
        send = true;
    }
    // The first tick still counts toward the total. A first tick of 20 sends 15 and keeps 5. Ticks
    // 3, 10 and 5 send 3, then nothing, then 15, keeping 3.
    accumulator_ += value;
    if (accumulator_ > kLargestStep) {
        step = kLargestStep;
        accumulator_ -= kLargestStep;
        send = true;
    } else if (accumulator_ < -kLargestStep) {
        step = -kLargestStep;
        accumulator_ += kLargestStep;
        send = true;
    }
    return send ? std::optional<std::int32_t>(step) : std::nullopt;
}
