#pragma once
// Joins the frames of one message (internal to the ports layer). A message
// whose payload would exceed the maximum, or that its owner has no room to
// hold (see add), is dropped frame by frame and reported once, at its last
// frame, so the receiver can still answer it.

#include <cstdint>
#include <span>

#include "platform/ports/Frame.h"
#include "platform/ports/Status.h"

namespace vnl::ports {

class MessageAssembler {
  public:
    struct Message {
        std::uint32_t code = 0;
        std::uint32_t flags = 0;  // of the first frame, without kMore
        std::uint32_t sequence = 0;
        Bytes payload;
    };
    enum class Outcome { Partial, Complete, TooLarge, NoRoom };

    explicit MessageAssembler(std::size_t maxPayload) : maxPayload_(maxPayload) {}

    // mayStartUnfinished: whether a new message of several frames may be
    // held while it arrives; when not, it is dropped and ends in NoRoom.
    Outcome add(const FrameHeader& header, std::span<const std::uint8_t> fragment,
                bool mayStartUnfinished = true);

    // A message of several frames is being held, not yet complete.
    bool holdsUnfinished() const { return inProgress_ && !dropped_; }

    // The message after Complete (after TooLarge: its header, no payload).
    Message& message() { return message_; }

  private:
    const std::size_t maxPayload_;
    Message message_;
    bool inProgress_ = false;
    bool tooLarge_ = false;
    bool noRoom_ = false;
    bool dropped_ = false;
};

}  // namespace vnl::ports
