/*
 * Turns jog-wheel movement into the emulated surface's jog message: a HUI scroll speed in mode C,
 * or a relative controller in modes A and B. The mode is read from the keyset on each call.
 * Execute shapes or thins the stream of values before the base action runs. GetInputMessage then
 * builds the four-byte controller message.
 */
#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverJogEmulationAction.h"

#include <algorithm>
#include <cstdlib>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "platform/plist/Value.h"

namespace {

using C = VNL_DriverEmulationConstants;

// Cap on the index used for kJogCurve lookups.
constexpr std::int64_t kLastCurveIndex = 63;
constexpr std::uint8_t kHUIForward = 0x40;
constexpr std::int32_t kHUISpeedMask = 0x3F;

bool IsModeC(std::int32_t mode) {
    return mode == static_cast<std::int32_t>(C::kEmulationModeC);
}

}  // namespace

VNL_DriverJogEmulationAction::VNL_DriverJogEmulationAction(const vnl::plist::Dict& dictionary,
                                                           VNL_DriverControl* owningControl)
    : VNL_DriverEmulationAction(dictionary, owningControl),
      jogSpeed_(dictionary.int32(vnl::common::VNL_Key_JogSpeed).value_or(0)) {
    SetRespondsToMIDI(false);
}

void VNL_DriverJogEmulationAction::Execute(ControlAxis axis, std::int32_t value,
                                           VNL_MIDIMessage* message) {
    if (value == 0) {
        // A zero marks the wheel stopping. The tick count restarts, so the next movement in modes
        // A and B is sent at once.
        ticks_ = 0;
        return;
    }
    emulationMode_ = KeysetEmulationMode();
    std::int32_t sent = value;
    if (IsModeC(emulationMode_)) {
        std::int64_t a = std::llabs(std::int64_t{value});
        // With a jog speed, |value| becomes (|value| − 1) × speed × 2 / 3, capped at 63. Value 4
        // at speed 2 gives index 4, curve 7, so -4 sends -7. A value of ±1, or any value without a
        // jog speed, indexes the curve directly.
        if (a > 1 && jogSpeed_ != 0) {
            // Unsigned arithmetic, as the curve was tuned with.
            a = static_cast<std::int64_t>(std::min<std::uint64_t>(
                static_cast<std::uint64_t>(a - 1) * static_cast<std::uint32_t>(jogSpeed_) * 2 / 3,
                kLastCurveIndex));
        }
        const std::int32_t speed =
            kJogCurve[static_cast<std::size_t>(std::min(a, kLastCurveIndex))];
        sent = value < 0 ? -speed : speed;
    } else if (ticks_++ % kTicksPerMessage != 0) {
        return;
    }
    VNL_DriverEmulationAction::Execute(axis, sent, message);
}

std::uint32_t VNL_DriverJogEmulationAction::GetInputMessage(ControlAxis, std::int32_t value,
                                                            std::span<std::uint8_t> buffer) {
    const std::int32_t mode = KeysetEmulationMode();
    std::uint8_t data = 0;
    std::uint8_t controller = 0;
    if (IsModeC(mode)) {
        controller = kHUIScrollController;
        // Forward sets 0x40 above a six-bit speed, so 7 gives 0x47, -7 gives 0x07 and 0 gives 0.
        data = value > 0
                   ? static_cast<std::uint8_t>((value & kHUISpeedMask) | kHUIForward)
                   : static_cast<std::uint8_t>(std::llabs(std::int64_t{value}) & kHUISpeedMask);
    } else if (mode == static_cast<std::int32_t>(C::kEmulationModeA) ||
               mode == static_cast<std::int32_t>(C::kEmulationModeB)) {
        controller = kJogController;
        data = RelativeByte(value);
    } else {
        return 0;
    }
    const std::array<std::uint8_t, 4> message{kControllerFlag, kController, controller, data};
    std::copy(message.begin(), message.end(), buffer.begin());
    return message.size();
}

std::uint32_t VNL_DriverJogEmulationAction::StatusBytes(std::span<std::uint8_t> buffer) {
    // Refreshes the stored mode, as Execute does.
    emulationMode_ = KeysetEmulationMode();
    if (buffer.empty()) {
        return 0;
    }
    buffer[0] = kController;
    return 1;
}
