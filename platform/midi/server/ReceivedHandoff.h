#pragma once
// Carries the MIDI that drivers report received from the driver I/O thread to
// the server's loop. The driver side appends under a short lock and never
// waits; the loop takes a bounded batch per wake-up, so a flood costs it work
// in proportion to what it delivers, and requests waiting on the loop get
// their turn between batches. Consecutive receives of one source share a
// chunk (one packet list, so one message to each client). The hand-off is
// bounded in bytes: when the loop falls that far behind, the oldest chunks
// go, and the drops are counted per source for the log.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/midi/PacketList.h"
#include "platform/midi/Types.h"

namespace vnl::midi {

class ReceivedHandoff {
  public:
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
    // A chunk, and so one message to a client, holds at most this much.
    static constexpr std::size_t kMaxChunkPackets = 256;
    static constexpr std::size_t kMaxChunkBytes = 4096;

    struct Chunk {
        EndpointRef source = kNoObject;
        PacketList packets;
    };

    struct Batch {
        std::vector<Chunk> chunks;
        // Packets dropped since the last batch, by source.
        std::map<EndpointRef, std::uint64_t> dropped;
        // Whether chunks are left for another wake-up.
        bool more = false;
    };

    // True when the hand-off was empty before: the caller wakes the loop.
    bool put(EndpointRef source, const PacketList& packets);
    // Takes at most `maxChunks`, oldest first.
    Batch take(std::size_t maxChunks);

    std::size_t bytes() const;

  private:
    void dropOldestLocked();

    mutable std::mutex mutex_;
    std::deque<Chunk> chunks_;
    std::size_t bytes_ = 0;
    std::map<EndpointRef, std::uint64_t> dropped_;
};

}  // namespace vnl::midi
