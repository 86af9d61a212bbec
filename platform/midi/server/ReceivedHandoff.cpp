/*
 * A mutex-guarded queue of per-source chunks. put appends on the driver side and trims the oldest
 * chunks past kMaxBytes. take moves up to a given count out, together with the drop counts. bytes_
 * tracks what is queued across both.
 */
#include "platform/midi/server/ReceivedHandoff.h"

#include <utility>

namespace vnl::midi {

bool ReceivedHandoff::put(EndpointRef source, const PacketList& packets) {
    std::lock_guard lock(mutex_);
    const bool wasEmpty = chunks_.empty();
    for (const auto packet : packets) {
        Chunk* last = chunks_.empty() ? nullptr : &chunks_.back();
        // A new chunk starts when the source changes or when this packet would pass either cap; a
        // single packet larger than kMaxChunkBytes still gets a chunk of its own.
        if (!last || last->source != source || last->packets.size() >= kMaxChunkPackets ||
            last->packets.byteCount() + packet.bytes.size() > kMaxChunkBytes) {
            chunks_.push_back({source, {}});
            last = &chunks_.back();
        }
        last->packets.add(packet.timestamp, packet.bytes);
        bytes_ += packet.bytes.size();
    }
    // The newest chunk is never dropped, so bytes_ may stay above kMaxBytes by up to one chunk.
    while (bytes_ > kMaxBytes && chunks_.size() > 1)
        dropOldestLocked();
    return wasEmpty && !chunks_.empty();
}

ReceivedHandoff::Batch ReceivedHandoff::take(std::size_t maxChunks) {
    Batch batch;
    std::lock_guard lock(mutex_);
    while (!chunks_.empty() && batch.chunks.size() < maxChunks) {
        bytes_ -= chunks_.front().packets.byteCount();
        batch.chunks.push_back(std::move(chunks_.front()));
        chunks_.pop_front();
    }
    // Swapping hands the counts over and leaves dropped_ empty for the next batch.
    batch.dropped.swap(dropped_);
    batch.more = !chunks_.empty();
    return batch;
}

std::size_t ReceivedHandoff::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

void ReceivedHandoff::dropOldestLocked() {
    Chunk& oldest = chunks_.front();
    bytes_ -= oldest.packets.byteCount();
    dropped_[oldest.source] += oldest.packets.size();
    chunks_.pop_front();
}

}  // namespace vnl::midi
