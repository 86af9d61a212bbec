#pragma once
// The MIDI that applications have sent and the driver executor has not yet
// handled, counted in bytes. An application that sends faster than the unit
// takes its MIDI would otherwise grow the executor's queue without end: a send
// that would take the backlog over its limit is dropped and its bytes counted
// in the driver's report of applications' MIDI. The MIDI server's threads
// admit; the executor releases.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/log/DropReport.h"

class HostMIDIBacklog {
  public:
    static constexpr std::size_t kMaxPendingBytes = 64 * 1024;

    // drops: where refused bytes are counted; it must outlive every Admit.
    explicit HostMIDIBacklog(vnl::log::DropReport& drops, std::size_t limit = kMaxPendingBytes)
        : drops_(drops), limit_(limit) {}

    // Whether a send of this many bytes may wait for the executor; the bytes
    // of a refused one are counted.
    bool Admit(std::size_t bytes);
    // The executor has handled a send that was admitted.
    void Release(std::size_t bytes);

    std::size_t PendingBytes() const;

  private:
    vnl::log::DropReport& drops_;
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::size_t pending_ = 0;
};
