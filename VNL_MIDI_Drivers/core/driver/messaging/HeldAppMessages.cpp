/*
 * Keeps application messages in a bounded first-in, first-out queue. Each payload is copied in,
 * and a running byte total is updated on every hold, take and clear.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/HeldAppMessages.h"

#include <utility>

#include <string>

#include "platform/plist/Value.h"

bool HeldAppMessages::Hold(std::uint32_t code, std::span<const std::uint8_t> payload) {
    // The limit is written as a subtraction because bytes_ never exceeds kMaxBytes, so it cannot
    // wrap. A payload that exactly fills the remaining room is accepted.
    if (messages_.size() >= kMaxMessages || payload.size() > kMaxBytes - bytes_) {
        dropped_.add(1, "'" + vnl::plist::fourCCToString(code) +
                            "': " + std::to_string(messages_.size()) + " messages (" +
                            std::to_string(bytes_) + " bytes) already wait for the stored model");
        return false;
    }
    bytes_ += payload.size();
    messages_.push_back(Message{code, {payload.begin(), payload.end()}});
    return true;
}

std::optional<HeldAppMessages::Message> HeldAppMessages::TakeOldest() {
    if (messages_.empty()) {
        return std::nullopt;
    }
    Message oldest = std::move(messages_.front());
    messages_.pop_front();
    // This keeps bytes_ equal to the sum of the held payload sizes.
    bytes_ -= oldest.payload.size();
    return oldest;
}

std::size_t HeldAppMessages::Clear() {
    const std::size_t count = messages_.size();
    messages_.clear();
    bytes_ = 0;
    return count;
}
