#pragma once
// The I/O processor's output queue: messages for the unit kept to leave a
// few at a time, two per run of the periodic work, in the order they were
// added. An element leaves the queue when it has been sent, so a queue that
// is topped up while it drains never holds what already went.
//
// Bounded like every queue the driver keeps: at most kMaxElements messages
// and kMaxBytes bytes wait; a message past either bound is dropped, counted
// and reported in limited lines.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

class OutputQueue {
  public:
    static constexpr std::size_t kMaxElements = 256;
    static constexpr std::size_t kMaxBytes = 64 * 1024;

    using Dispatch = std::function<void(std::span<const std::uint8_t> element)>;

    // False (dropped, counted, reported) when it does not fit; an empty
    // message is no element.
    bool Append(std::span<const std::uint8_t> bytes);
    // Sends the next element through dispatch. Busy afterwards while
    // elements remain; an empty queue is not busy.
    void SendNext(const Dispatch& dispatch);

    bool Busy() const { return busy_; }
    std::size_t Count() const { return elements_.size(); }
    std::uint64_t Dropped() const { return dropped_.total(); }

  private:
    // SOutputElem: the bytes of one message.
    std::deque<std::vector<std::uint8_t>> elements_;
    std::size_t bytes_ = 0;
    bool busy_ = false;
    vnl::log::DropReport dropped_{LOG_WARNING, "output queue", "message(s) for the unit"};
};
