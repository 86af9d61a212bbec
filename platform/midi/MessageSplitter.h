#pragma once
// Cuts a MIDI byte stream into whole messages: one JACK MIDI event carries one
// message, while a packet may hold several, use running status, or carry part
// of a system-exclusive message. Real-time bytes come out on their own at once,
// even in the middle of another message. A message sent with running status
// comes out with its status byte in front.
//
// What is not a whole message is dropped, and its bytes are counted by why,
// so the owner can say what became of every byte it was given: stray data
// bytes, a stray end of system-exclusive, a message cut short by the next
// status byte, and system-exclusive messages longer than maxSysEx bytes (all
// their bytes, the closing F7 included, as they come). So the bytes fed equal
// the bytes of the messages handed out, less the status bytes put back in
// front of running-status messages, plus the bytes dropped and the bytes of a
// message not finished yet.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vnl::midi {

class MessageSplitter {
  public:
    using Sink = std::function<void(std::span<const std::uint8_t> message)>;

    // Why bytes were dropped.
    enum class Dropped {
        StrayData,  // a data byte with no status to belong to
        StrayEnd,   // an end of system-exclusive outside one
        CutShort,   // a message a status byte ended before it was whole
        TooLong,    // a system-exclusive message longer than maxSysEx bytes
    };
    static constexpr std::size_t kDropReasons = 4;

    explicit MessageSplitter(std::size_t maxSysEx = 4096) : maxSysEx_(maxSysEx) {}

    void feed(std::span<const std::uint8_t> bytes, const Sink& sink);

    // Bytes fed that were dropped so far, for that reason.
    std::uint64_t droppedBytes(Dropped why) const { return dropped_[index(why)]; }
    // Status bytes put in front of the running-status messages handed out so far.
    std::uint64_t repeatedStatusBytes() const { return repeatedStatus_; }
    // While the sink has a message: whether its status byte was put back in
    // front, so that the stream held one byte less of it.
    bool handingOutRepeatedStatus() const { return handingOutRepeated_; }
    // Bytes fed of a message begun and not finished yet (none of one already
    // dropped for its length).
    std::size_t unfinishedBytes() const {
        return inSysEx_ && sysExOverflow_ ? 0 : message_.size() - (statusRepeated_ ? 1 : 0);
    }

  private:
    static std::size_t index(Dropped why) { return static_cast<std::size_t>(why); }
    void status(std::uint8_t byte, const Sink& sink);
    void data(std::uint8_t byte, const Sink& sink);
    void finish(const Sink& sink);
    // The message under way ends unfinished.
    void cutShort();
    void drop(Dropped why, std::size_t bytes) { dropped_[index(why)] += bytes; }

    const std::size_t maxSysEx_;
    std::vector<std::uint8_t> message_;
    std::size_t expected_ = 0;        // bytes of the message in progress; 0 = none
    std::uint8_t runningStatus_ = 0;  // channel status to reuse, or 0
    // The message in progress begins with the running status, not with a
    // byte of the stream.
    bool statusRepeated_ = false;
    // The message in the sink's hands began with the running status.
    bool handingOutRepeated_ = false;
    bool inSysEx_ = false;
    bool sysExOverflow_ = false;
    std::uint64_t repeatedStatus_ = 0;
    std::array<std::uint64_t, kDropReasons> dropped_{};
};

}  // namespace vnl::midi
