/*
 * Shared helpers for display actions. One copies held text into a caller's buffer under the
 * GetDisplayText contract. Others reach the driver constants and unit output through the owning
 * control's context, or build one outgoing message for the owning display and queue it.
 */
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"

VNL_DriverControl* VNL_DriverDisplayAction::GetDisplay() {
    return owningControl_;
}

std::uint32_t VNL_DriverDisplayAction::CopyDisplayText(std::string_view text, char* buffer,
                                                       std::uint32_t size) {
    // A null buffer or zero size writes nothing. Otherwise one byte is kept for the terminator, so
    // "HELLO!" with size 5 becomes "HELL" and returns 4.
    if (!buffer || size == 0) {
        return 0;
    }
    const std::size_t length = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

VNL_Driver_Constants* VNL_DriverDisplayAction::DriverConstants() const {
    // Each link can be missing; without an owning control or a context the result is null.
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    return context ? context->DriverConstants() : nullptr;
}

UnitOutput* VNL_DriverDisplayAction::UnitOut() const {
    const DriverContext* context = owningControl_ ? owningControl_->Context() : nullptr;
    return context ? context->UnitOut() : nullptr;
}

void VNL_DriverDisplayAction::QueueMessageForUnit(std::uint32_t capacity,
                                                  const MessageBuilder& build) const {
    VNL_Driver_Constants* constants = DriverConstants();
    UnitOutput* unit = UnitOut();
    if (!owningControl_ || !constants || !unit) {
        return;
    }
    std::vector<std::uint8_t> buffer(capacity);
    // The builder gets the capacity as length and sets it to the bytes it wrote; only that many
    // bytes are queued.
    std::uint32_t length = capacity;
    if (build(*constants, owningControl_->GroupIndex(), owningControl_->ControlIndex(),
              buffer.data(), length)) {
        unit->QueueToUnit(buffer.data(), length);
    }
}
