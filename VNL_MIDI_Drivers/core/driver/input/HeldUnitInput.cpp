/*
 * Keeps the unit's control messages in a deque in the order they came. Hold appends a copy,
 * TakeOldest removes from the front, and DropAll or the destructor count whatever is left in the
 * drop report under a reason, then clear it.
 */
#include "VNL_MIDI_Drivers/core/driver/input/HeldUnitInput.h"

#include <algorithm>

HeldUnitInput::~HeldUnitInput() {
    DropAll("the driver stopped before the stored model was ready");
}

bool HeldUnitInput::Hold(const ControlEvent& event, const std::uint8_t* bytes,
                         std::uint32_t length) {
    if (messages_.size() >= kMaxMessages) {
        dropped_.add(1, "more came before the stored model was ready than are kept");
        return false;
    }
    Message& held = messages_.emplace_back();
    held.event = event;
    // A message longer than the fixed buffer is cut to the buffer's size, while its decoded event
    // is kept whole.
    held.length = std::min<std::uint32_t>(length, held.bytes.size());
    std::copy(bytes, bytes + held.length, held.bytes.begin());
    return true;
}

std::optional<HeldUnitInput::Message> HeldUnitInput::TakeOldest() {
    if (messages_.empty()) {
        return std::nullopt;
    }
    Message oldest = messages_.front();
    messages_.pop_front();
    return oldest;
}

void HeldUnitInput::DropAll(std::string_view why) {
    if (!messages_.empty()) {
        dropped_.add(messages_.size(), why);
        messages_.clear();
    }
}
