/*
 * A bounded FIFO of byte messages: Append copies a message in and adds its size to bytes_, and
 * SendNext takes the front out, subtracts its size, dispatches it, then recomputes busy_.
 */
#include "VNL_MIDI_Drivers/core/driver/output/OutputQueue.h"

#include <string>

bool OutputQueue::Append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return false;
    }
    // With 65,000 bytes waiting, a 1,000-byte message is refused, since 66,000 exceeds 65,536.
    if (elements_.size() >= kMaxElements || bytes_ + bytes.size() > kMaxBytes) {
        dropped_.add(1, "the queue is full: " + std::to_string(elements_.size()) + " messages, " +
                            std::to_string(bytes_) + " bytes wait");
        return false;
    }
    elements_.emplace_back(bytes.begin(), bytes.end());
    bytes_ += bytes.size();
    return true;
}

void OutputQueue::SendNext(const Dispatch& dispatch) {
    if (!elements_.empty()) {
        // Taken out first: what dispatch adds lands behind the rest.
        const std::vector<std::uint8_t> element = std::move(elements_.front());
        elements_.pop_front();
        bytes_ -= element.size();
        dispatch(element);
    }
    busy_ = !elements_.empty();
}
