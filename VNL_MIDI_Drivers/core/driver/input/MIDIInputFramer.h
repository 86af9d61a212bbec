#pragma once
// Cuts the unit's MIDI byte stream into whole messages, keeping an unfinished
// message across calls so that a message split over several reads comes out
// whole once its last byte arrives. Whole channel and system-exclusive
// messages are taken in one step each; everything else goes byte by byte.
//
// Rules (MIDI 1.0, with the unit's limit on system exclusive):
// - A data byte after a channel message repeats its status (running status).
// - Real-time bytes (F8 to FF) are messages of their own wherever they arrive,
//   even inside another message or a system-exclusive message; they neither
//   cancel the running status nor disturb the message around them.
// - Any other status byte ends the running status (a channel status starts a
//   new one) and abandons an unfinished message.
// - A system-exclusive message F0 ... F7 has at most 64 bytes. A longer one is
//   dropped up to its F7, and framing goes on after it; one that another status
//   byte interrupts is dropped too. Both are logged.
// - Data bytes without a running status, lone F7, F4 and F5 are dropped.

#include <array>
#include <cstddef>
#include <cstdint>

class MIDIInputFramer {
  public:
    // The longest message framed: a system-exclusive message, F0 and F7 included.
    static constexpr std::size_t kMaxMessageLength = 64;

    // Takes bytes from [cursor, end) until a message is whole, copies it to
    // frame (kMaxMessageLength bytes) and returns its length, with cursor just
    // past its last byte. 0 when the bytes ran out first: cursor is then end,
    // and the start of an unfinished message is kept for the next call.
    std::uint32_t Next(const std::uint8_t*& cursor, const std::uint8_t* end, std::uint8_t* frame);
    // The same for a run of what the unit usually sends, lying whole at the
    // cursor: three-byte channel messages, real-time bytes and
    // system-exclusive messages. Each is copied to frame and handed to
    // take(length) in turn, with the cursor and the running status kept out
    // of memory until the run ends. Where the run ended: something else
    // begins there (for Next), or fewer than three bytes are left. Nothing is
    // taken while a message is begun.
    template <typename Take>
    const std::uint8_t* TakeWholeMessages(const std::uint8_t* cursor, const std::uint8_t* end,
                                          std::uint8_t* frame, Take&& take);

  private:
    // Idle: no message begun (a running status may be held); Message: a
    // channel or system-common message begun; Sysex: a system-exclusive one.
    enum class State : std::uint8_t { Idle, Message, Sysex };
    static constexpr std::uint8_t kNone = 0xFF;
    static constexpr std::uint8_t kFirstRealTime = 0xF8;
    // Whole length of a channel message by the high four bits of its status;
    // 0 for what is no channel status.
    static constexpr std::array<std::uint8_t, 16> kChannelLength{0, 0, 0, 0, 0, 0, 0, 0,
                                                                 3, 3, 3, 3, 2, 2, 3, 0};
    // Bit n set when a status byte nX begins a three-byte channel message.
    static constexpr std::uint32_t kThreeByteStatuses = [] {
        std::uint32_t bits = 0;
        for (std::uint32_t high = 0; high < kChannelLength.size(); ++high) {
            bits |= static_cast<std::uint32_t>(kChannelLength[high] == 3) << high;
        }
        return bits;
    }();

    // Most of the stream is whole channel messages: when one lies complete at
    // the cursor it is taken in one step, with or without its status byte.
    static std::uint32_t TakeWholeChannelMessage(const std::uint8_t*& cursor,
                                                 std::uint8_t& runningStatus, std::uint8_t* frame);
    // The unit's channel messages all have three bytes: in a run of them the
    // cursor moves on by whether a status byte leads alone, so that finding
    // the next message does not wait for the lookup of this one's length.
    // False, with nothing changed, for anything but a whole three-byte one.
    static bool TakeThreeByteChannelMessage(const std::uint8_t*& cursor,
                                            std::uint8_t& runningStatus, std::uint8_t* frame);
    // Everything else goes byte by byte, out of line, so that the step above
    // needs no registers saved.
    std::uint32_t TakeBytes(const std::uint8_t*& cursor, const std::uint8_t* end,
                            std::uint8_t* frame);
    std::uint32_t TakeWholeSysex(const std::uint8_t*& cursor, const std::uint8_t* end,
                                 std::uint8_t* frame);
    std::uint32_t TakeByteByByte(const std::uint8_t*& cursor, const std::uint8_t* end,
                                 std::uint8_t* frame);
    std::uint32_t TakeDataByte(std::uint8_t byte, std::uint8_t* frame);
    std::uint32_t TakeStatusByte(std::uint8_t status, std::uint8_t* frame);
    std::uint32_t TakeSystemStatus(std::uint8_t status, std::uint8_t* frame);
    // Keeps what fits of a run of data bytes of a system-exclusive message.
    void AppendSysexData(const std::uint8_t* data, std::size_t count);
    std::uint32_t FinishSysex(std::uint8_t* frame);
    void AbandonSysex();
    void Begin(std::uint8_t status, std::uint32_t length);

    State state_ = State::Idle;
    // The status of the last channel message, or kNone.
    std::uint8_t runningStatus_ = kNone;
    // The message begun; its first byte is its status byte.
    std::array<std::uint8_t, kMaxMessageLength> message_{};
    std::uint32_t count_ = 0;
    // Length of the message begun (State::Message).
    std::uint32_t expected_ = 0;
    // The system-exclusive message begun is too long to keep.
    bool overflow_ = false;
};

inline std::uint32_t MIDIInputFramer::Next(const std::uint8_t*& cursor, const std::uint8_t* end,
                                           std::uint8_t* frame) {
    if (state_ == State::Idle && end - cursor >= 3) {
        if (const std::uint32_t length = TakeWholeChannelMessage(cursor, runningStatus_, frame)) {
            return length;
        }
    }
    return TakeBytes(cursor, end, frame);
}

// Reads three bytes at the cursor and decides without branching on the byte
// kinds: a status byte or the running status, then its data bytes; anything
// else (a real-time or system byte among them, no running status) is left to
// TakeBytes.
inline std::uint32_t MIDIInputFramer::TakeWholeChannelMessage(const std::uint8_t*& cursor,
                                                              std::uint8_t& runningStatus,
                                                              std::uint8_t* frame) {
    // Masks in place of conditions: whether a status byte leads is as likely
    // as not, and a mispredicted branch would cost more than the whole step.
    const std::uint32_t first = cursor[0];
    const std::uint32_t hasStatus = first >> 7;
    const std::uint32_t statusMask = 0u - hasStatus;
    const std::uint32_t status = (first & statusMask) | (runningStatus & ~statusMask);
    const std::uint32_t length = kChannelLength[status >> 4];
    const std::uint32_t data1 = cursor[hasStatus];
    const std::uint32_t data2 =
        cursor[hasStatus + 1] & (0u - static_cast<std::uint32_t>(length == 3));
    if (((length == 0) | ((data1 | data2) >> 7)) != 0) {
        return 0;
    }
    frame[0] = static_cast<std::uint8_t>(status);
    frame[1] = static_cast<std::uint8_t>(data1);
    frame[2] = static_cast<std::uint8_t>(data2);
    cursor += hasStatus + length - 1;
    runningStatus = static_cast<std::uint8_t>(status);
    return length;
}

inline bool MIDIInputFramer::TakeThreeByteChannelMessage(const std::uint8_t*& cursor,
                                                         std::uint8_t& runningStatus,
                                                         std::uint8_t* frame) {
    constexpr std::uint32_t kStatusBit = 0x80;
    const std::uint32_t first = cursor[0];
    const std::uint32_t hasStatus = first >> 7;
    const std::uint32_t statusMask = 0u - hasStatus;
    const std::uint32_t status = (first & statusMask) | (runningStatus & ~statusMask);
    const std::uint32_t data1 = cursor[hasStatus];
    const std::uint32_t data2 = cursor[hasStatus + 1];
    const bool threeBytes = ((kThreeByteStatuses >> (status >> 4)) & 1) != 0;
    const bool dataFollows = ((data1 | data2) & kStatusBit) == 0;
    if (!(threeBytes & dataFollows)) {
        return false;
    }
    frame[0] = static_cast<std::uint8_t>(status);
    frame[1] = static_cast<std::uint8_t>(data1);
    frame[2] = static_cast<std::uint8_t>(data2);
    cursor += hasStatus + 2;
    runningStatus = static_cast<std::uint8_t>(status);
    return true;
}

template <typename Take>
const std::uint8_t* MIDIInputFramer::TakeWholeMessages(const std::uint8_t* cursor,
                                                       const std::uint8_t* end, std::uint8_t* frame,
                                                       Take&& take) {
    if (state_ != State::Idle) {
        return cursor;
    }
    constexpr std::uint32_t kChannelMessageLength = 3;
    std::uint8_t runningStatus = runningStatus_;
    while (end - cursor >= kChannelMessageLength) {
        if (TakeThreeByteChannelMessage(cursor, runningStatus, frame)) {
            take(kChannelMessageLength);
        } else if (*cursor >= kFirstRealTime) {
            frame[0] = *cursor++;
            take(1);
        } else if (const std::uint32_t length = TakeWholeSysex(cursor, end, frame)) {
            runningStatus = kNone;  // a system-exclusive message ends it
            take(length);
        } else {
            break;
        }
    }
    runningStatus_ = runningStatus;
    return cursor;
}
