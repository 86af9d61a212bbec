#pragma once
// Messages from the configuration application kept, in the order they came,
// while the stored model is still being built at start-up, to be applied once
// it is installed. Bounded: a message that would pass kMaxMessages or
// kMaxBytes of payload is dropped, counted and reported in limited lines.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

class HeldAppMessages {
  public:
    static constexpr std::size_t kMaxMessages = 256;
    // Four property lists of the largest size the driver's port takes.
    static constexpr std::size_t kMaxBytes = 64u * 1024u * 1024u;

    struct Message {
        std::uint32_t code = 0;
        std::vector<std::uint8_t> payload;
    };

    // False when the message was dropped.
    bool Hold(std::uint32_t code, std::span<const std::uint8_t> payload);
    // The oldest message, taken out; none when there is none.
    std::optional<Message> TakeOldest();
    // Gives up what is held; how many messages that was.
    std::size_t Clear();

    std::size_t Count() const { return messages_.size(); }
    std::uint64_t Dropped() const { return dropped_.total(); }

  private:
    std::deque<Message> messages_;
    std::size_t bytes_ = 0;
    vnl::log::DropReport dropped_{LOG_ERR, "configuration application",
                                  "message(s) for the driver"};
};
