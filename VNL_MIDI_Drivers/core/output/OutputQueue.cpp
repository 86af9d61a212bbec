/*
 * Queues byte messages for the unit in order, bounded in message count and total bytes. Append
 * copies a non-empty message in, or drops and counts it. SendNext hands the oldest message to a
 * dispatch callable and leaves busy_ telling whether more remain.
 */
#include "VNL_MIDI_Drivers/core/output/OutputQueue.h"

#include "platform/log/Log.h"

bool OutputQueue::Append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return false;
    }
    if (elements_.size() >= kMaxElements || bytes_ + bytes.size() > kMaxBytes) {
        ++dropped_;
        if (const auto held = droppedLog_.admit()) {
            vnl::log::warning(
                "output queue full (%zu messages, %zu bytes waiting): a message of %zu bytes for "
                "the unit dropped; %llu dropped so far (%llu similar lines suppressed)",
                elements_.size(), bytes_, bytes.size(), static_cast<unsigned long long>(dropped_),
                *held);
        }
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
    // Set after dispatch, so anything dispatch appended keeps the queue marked busy.
    busy_ = !elements_.empty();
}
