#pragma once
// Cuts a MIDI byte stream into whole messages: one JACK MIDI event carries one
// message, while a packet may hold several, use running status, or carry part
// of a system-exclusive message. Real-time bytes come out on their own at once,
// even in the middle of another message. Stray data bytes and over-long
// system-exclusive messages are dropped; the over-long ones are counted, so the
// owner can report them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vnl::midi {

class MessageSplitter {
  public:
    using Sink = std::function<void(std::span<const std::uint8_t> message)>;

    explicit MessageSplitter(std::size_t maxSysEx = 4096) : maxSysEx_(maxSysEx) {}

    void feed(std::span<const std::uint8_t> bytes, const Sink& sink);

    // System-exclusive messages dropped so far for reaching maxSysEx bytes.
    std::uint64_t oversizeDropped() const { return oversizeDropped_; }
    // Bytes of a message begun and not finished yet (none of one already
    // dropped for its length).
    std::size_t unfinishedBytes() const { return inSysEx_ && sysExOverflow_ ? 0 : message_.size(); }

  private:
    void status(std::uint8_t byte, const Sink& sink);
    void data(std::uint8_t byte, const Sink& sink);
    void finish(const Sink& sink);

    const std::size_t maxSysEx_;
    std::vector<std::uint8_t> message_;
    std::size_t expected_ = 0;        // bytes of the message in progress; 0 = none
    std::uint8_t runningStatus_ = 0;  // channel status to reuse, or 0
    bool inSysEx_ = false;
    bool sysExOverflow_ = false;
    std::uint64_t oversizeDropped_ = 0;
};

}  // namespace vnl::midi
