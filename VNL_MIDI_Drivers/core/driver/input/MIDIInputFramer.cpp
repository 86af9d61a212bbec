/*
 * Cuts the byte stream from the unit into whole MIDI messages, one per TakeBytes call. It keeps
 * state between calls, so a message split across reads is finished on a later call. Real-time
 * bytes pass straight through, and a complete system-exclusive message is copied in one go.
 * Otherwise bytes are walked one at a time: data bytes fill the message being built (using running
 * status), and status bytes start, finish or abandon one. State, running status, the partial
 * message and the overflow flag are shared by all these steps.
 */
#include "VNL_MIDI_Drivers/core/driver/input/MIDIInputFramer.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "platform/log/Log.h"

namespace {

// The first byte from p on (before limit) that is no data byte, or limit.
// System-exclusive bodies are runs of data bytes: eight are looked at at once.
const std::uint8_t* EndOfDataBytes(const std::uint8_t* p, const std::uint8_t* limit) {
    // The word scan relies on byte order: on little-endian hosts, the lowest set high bit belongs
    // to the earliest byte. Example: bytes 10 20 F7 give bit 23, and 23 / 8 = 2.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kStatusBits = 0x8080808080808080ULL;
        constexpr int kBitsPerByte = 8;
        while (limit - p >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            if (const std::uint64_t status = word & kStatusBits) {
                return p + std::countr_zero(status) / kBitsPerByte;
            }
            p += sizeof word;
        }
    }
    // Handles the tail shorter than a word, or the whole range on big-endian hosts, one byte at a
    // time.
    while (p != limit && *p < 0x80) {
        ++p;
    }
    return p;
}

}  // namespace

std::uint32_t MIDIInputFramer::TakeBytes(const std::uint8_t*& cursor, const std::uint8_t* end,
                                         std::uint8_t* frame) {
    if (cursor == end) {
        return 0;
    }
    // A real-time byte goes out at once and leaves any message in progress untouched.
    if (*cursor >= kFirstRealTime) {
        frame[0] = *cursor++;
        return 1;
    }
    if (const std::uint32_t length = TakeWholeSysex(cursor, end, frame)) {
        return length;
    }
    return TakeByteByByte(cursor, end, frame);
}

std::uint32_t MIDIInputFramer::TakeByteByByte(const std::uint8_t*& cursor, const std::uint8_t* end,
                                              std::uint8_t* frame) {
    const std::uint8_t* p = cursor;
    while (p != end) {
        // Inside a system-exclusive body a whole run of data bytes is appended at once; the status
        // byte that stops the run is handled below.
        if (state_ == State::Sysex) {
            const std::uint8_t* data = p;
            p = EndOfDataBytes(p, end);
            AppendSysexData(data, static_cast<std::size_t>(p - data));
            if (p == end) {
                break;
            }
        }
        const std::uint8_t byte = *p++;
        const std::uint32_t length =
            byte < 0x80 ? TakeDataByte(byte, frame) : TakeStatusByte(byte, frame);
        if (length != 0) {
            // The cursor stops right after the byte that completed a message, so the remaining
            // bytes are framed on the next call.
            cursor = p;
            return length;
        }
    }
    cursor = p;
    return 0;
}

// A system-exclusive message that lies whole at the cursor, F0 to F7 with
// only data bytes between, goes to the frame in one copy.
std::uint32_t MIDIInputFramer::TakeWholeSysex(const std::uint8_t*& cursor, const std::uint8_t* end,
                                              std::uint8_t* frame) {
    if (state_ != State::Idle || *cursor != kSysExStart) {
        return 0;
    }
    // Only the first kMaxMessageLength bytes are searched. A longer message, or one whose F7 has
    // not arrived yet, falls back to the byte-by-byte path.
    const std::uint8_t* limit = end - cursor > static_cast<std::ptrdiff_t>(kMaxMessageLength)
                                    ? cursor + kMaxMessageLength
                                    : end;
    const std::uint8_t* p = EndOfDataBytes(cursor + 1, limit);
    if (p == limit || *p != kSysExEnd) {
        return 0;
    }
    const auto length = static_cast<std::uint32_t>(p + 1 - cursor);
    std::memcpy(frame, cursor, length);
    runningStatus_ = kNone;
    cursor = p + 1;
    return length;
}

std::uint32_t MIDIInputFramer::TakeDataByte(std::uint8_t byte, std::uint8_t* frame) {
    if (state_ == State::Idle) {
        if (runningStatus_ == kNone) {
            return 0;  // nothing to belong to: dropped
        }
        // Running status: a data byte after a finished channel message starts a new message with
        // the same status.
        Begin(runningStatus_, kChannelLength[runningStatus_ >> 4]);
    }
    message_[count_++] = byte;
    if (count_ < expected_) {
        return 0;
    }
    // At most three bytes, copied one by one: they were just stored one at a
    // time, and a wider load of them would wait for those stores.
    frame[0] = message_[0];
    frame[1] = message_[1];
    frame[2] = message_[2];
    state_ = State::Idle;
    return count_;
}

std::uint32_t MIDIInputFramer::TakeStatusByte(std::uint8_t status, std::uint8_t* frame) {
    if (status >= kFirstRealTime) {
        frame[0] = status;
        return 1;
    }
    if (state_ == State::Sysex) {
        if (status == kSysExEnd) {
            return FinishSysex(frame);
        }
        // Any status byte other than F7 or a real-time byte ends an unfinished system-exclusive
        // message, which is then dropped.
        AbandonSysex();
    }
    if (status < kSysExStart) {
        runningStatus_ = status;
        Begin(status, kChannelLength[status >> 4]);
        return 0;
    }
    return TakeSystemStatus(status, frame);
}

std::uint32_t MIDIInputFramer::TakeSystemStatus(std::uint8_t status, std::uint8_t* frame) {
    // System messages cancel running status, so data bytes after them are dropped until a channel
    // status arrives.
    runningStatus_ = kNone;
    state_ = State::Idle;
    switch (status) {
        case kSysExStart:
            Begin(status, 0);
            state_ = State::Sysex;
            overflow_ = false;
            return 0;
        case 0xF1:
        case 0xF3:
            Begin(status, 2);
            return 0;
        case 0xF2:
            Begin(status, 3);
            return 0;
        case 0xF6:
            frame[0] = status;
            return 1;
        default:  // F4, F5 and an F7 that ends nothing
            return 0;
    }
}

void MIDIInputFramer::AppendSysexData(const std::uint8_t* data, std::size_t count) {
    // Room is kept for the closing F7.
    const std::size_t room = kMaxMessageLength - 1 - count_;
    if (count > room) {
        overflow_ = true;
        count = room;
    }
    std::memcpy(message_.data() + count_, data, count);
    count_ += static_cast<std::uint32_t>(count);
}

std::uint32_t MIDIInputFramer::FinishSysex(std::uint8_t* frame) {
    state_ = State::Idle;
    if (overflow_) {
        VNL_LOG_LIMITED(
            LOG_INFO,
            "MIDIInputFramer: dropped a system-exclusive message of more than %zu bytes "
            "from the unit",
            kMaxMessageLength);
        // An overflowing message is dropped whole at its F7 instead of being passed on cut short.
        return 0;
    }
    message_[count_++] = kSysExEnd;
    std::memcpy(frame, message_.data(), count_);
    return count_;
}

void MIDIInputFramer::AbandonSysex() {
    VNL_LOG_LIMITED(
        LOG_INFO,
        "MIDIInputFramer: dropped a system-exclusive message from the unit that a status "
        "byte interrupted before its F7");
    state_ = State::Idle;
}

void MIDIInputFramer::Begin(std::uint8_t status, std::uint32_t length) {
    state_ = State::Message;
    message_[0] = status;
    count_ = 1;
    expected_ = length;
}
