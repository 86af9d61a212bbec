#pragma once
// The MIDI that applications have sent and the driver executor has not yet
// handled, counted in bytes. An application that sends faster than the unit
// takes its MIDI would otherwise grow the executor's queue without end: a send
// that would take the backlog over its limit is dropped, counted and reported
// in limited lines. The MIDI server's threads admit; the executor
// releases.

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

class HostMIDIBacklog {
  public:
    static constexpr std::size_t kMaxPendingBytes = 64 * 1024;

    explicit HostMIDIBacklog(std::size_t limit = kMaxPendingBytes) : limit_(limit) {}

    // Whether a send of this many bytes may wait for the executor; a refused
    // one is counted and reported.
    bool Admit(std::size_t bytes);
    // The executor has handled a send that was admitted.
    void Release(std::size_t bytes);

    std::size_t PendingBytes() const;
    std::uint64_t DroppedSends() const;

  private:
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::size_t pending_ = 0;
    vnl::log::DropReport dropped_{LOG_WARNING, "MIDI from applications", "send(s) for the unit"};
};
