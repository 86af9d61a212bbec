/*
 * Keeps messages from the configuration application waiting in arrival order, bounded in count and
 * in total payload bytes. Hold copies a payload in, or refuses it and counts the refusal;
 * TakeOldest hands out the front message; Clear empties everything. Each method keeps bytes_ equal
 * to the sum of the held payload sizes.
 */
#include "VNL_MIDI_Drivers/core/messaging/HeldAppMessages.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/plist/Value.h"

bool HeldAppMessages::Hold(std::uint32_t code, std::span<const std::uint8_t> payload) {
    // The byte check compares against the room left instead of adding to bytes_, so a huge payload
    // size cannot wrap a sum. bytes_ never exceeds kMaxBytes, so the subtraction never underflows.
    if (messages_.size() >= kMaxMessages || payload.size() > kMaxBytes - bytes_) {
        ++dropped_;
        if (const auto held = dropLines_.admit()) {
            vnl::log::error(
                "Dropped the message '%s' from the configuration application: %zu messages "
                "(%zu bytes) already wait for the stored model; %llu dropped so far (%llu "
                "similar lines suppressed)",
                vnl::plist::fourCCToString(code).c_str(), messages_.size(), bytes_,
                static_cast<unsigned long long>(dropped_), *held);
        }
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
    bytes_ -= oldest.payload.size();
    return oldest;
}

std::size_t HeldAppMessages::Clear() {
    const std::size_t count = messages_.size();
    messages_.clear();
    bytes_ = 0;
    return count;
}
