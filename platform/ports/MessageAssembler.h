#pragma once
// Joins the frames of one message (internal to the ports layer). A message
// whose payload would exceed the maximum is dropped frame by frame and
// reported once, at its last frame, so the receiver can still answer it.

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
    enum class Outcome { Partial, Complete, TooLarge };

    explicit MessageAssembler(std::size_t maxPayload) : maxPayload_(maxPayload) {}

    Outcome add(const FrameHeader& header, std::span<const std::uint8_t> fragment);

    // The message after Complete (after TooLarge: its header, no payload).
    Message& message() { return message_; }

  private:
    const std::size_t maxPayload_;
    Message message_;
    bool inProgress_ = false;
    bool tooLarge_ = false;
};

}  // namespace vnl::ports
