/*
 * Splits the unit's byte stream into whole MIDI messages. TakeBytes consumes bytes until one
 * message is complete, copies it into frame and returns its length, or returns 0 once the input is
 * used up, so callers repeat with the advanced cursor. Partial messages wait in message_ between
 * calls. System exclusive that is too long or cut short is logged and dropped; real-time bytes
 * pass at once as one-byte frames, even inside it.
 */
#include "VNL_MIDI_Drivers/core/VNL_MIDIInputFramer.h"

#include <cstring>

#include "platform/log/Log.h"

namespace {

constexpr std::uint8_t kSysexEnd = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;

}  // namespace

std::uint32_t VNL_MIDIInputFramer::TakeBytes(const std::uint8_t*& cursor, const std::uint8_t* end,
                                             std::uint8_t* frame) {
    const std::uint8_t* p = cursor;
    while (p != end) {
        if (state_ == State::Sysex) {
            const std::uint8_t* data = p;
            // System-exclusive data bytes are copied as a block; the scan stops at the first
            // status byte, which then goes through the per-byte code below.
            while (p != end && *p < 0x80) {
                ++p;
            }
            AppendSysexData(data, static_cast<std::size_t>(p - data));
            if (p == end) {
                break;
            }
        }
        const std::uint8_t byte = *p++;
        if (byte < 0x80 && state_ == State::Message) {
            message_[count_++] = byte;
            if (count_ == expected_) {
                cursor = p;
                return EmitMessage(frame);
            }
        } else if (const std::uint32_t length = TakeOtherByte(byte, frame)) {
            cursor = p;
            return length;
        }
    }
    cursor = p;
    return 0;
}

// Everything but a data byte of a channel message.
std::uint32_t VNL_MIDIInputFramer::TakeOtherByte(std::uint8_t byte, std::uint8_t* frame) {
    if (byte >= kFirstRealTime) {
        frame[0] = byte;
        return 1;
    }
    if (byte < 0x80) {
        // Idle: a data byte without a running status is dropped.
        return 0;
    }
    if (state_ == State::Sysex) {
        if (byte == kSysexEnd) {
            return FinishSysex(frame);
        }
        // Any other status ends system exclusive early: the partial message is dropped and the
        // byte is then taken as a new status.
        AbandonSysex();
    }
    if (byte < kSysexStart) {
        runningStatus_ = byte;
        // The high nibble picks the length: 0x93 reads row 9 of kChannelLength.
        Begin(byte, kChannelLength[byte >> 4]);
        return 0;
    }
    return TakeSystemStatus(byte, frame);
}

void VNL_MIDIInputFramer::AppendSysexData(const std::uint8_t* data, std::size_t count) {
    // Room is kept for the closing F7.
    const std::size_t room = kMaxMessageLength - 1 - count_;
    // Example: with kMaxMessageLength 8 and count_ 5, room is 2, so of 4 data bytes only 2 are
    // kept and FinishSysex later drops the whole message.
    if (count > room) {
        overflow_ = true;
        count = room;
    }
    std::memcpy(message_.data() + count_, data, count);
    count_ += static_cast<std::uint32_t>(count);
}

std::uint32_t VNL_MIDIInputFramer::TakeSystemStatus(std::uint8_t status, std::uint8_t* frame) {
    runningStatus_ = kNone;
    state_ = State::Idle;
    switch (status) {
        case kSysexStart:
            Begin(status, 0);
            state_ = State::Sysex;
            overflow_ = false;
            return 0;
        // Counts include the status byte: F1 and F3 carry one data byte, F2 two.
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

std::uint32_t VNL_MIDIInputFramer::FinishSysex(std::uint8_t* frame) {
    state_ = State::Idle;
    if (overflow_) {
        vnl::log::info(
            "VNL_MIDIInputFramer: dropped a system-exclusive message of more than %zu bytes "
            "from the unit",
            kMaxMessageLength);
        return 0;
    }
    // AppendSysexData kept one byte free, so the closing F7 fits.
    message_[count_++] = kSysexEnd;
    std::memcpy(frame, message_.data(), count_);
    return count_;
}

void VNL_MIDIInputFramer::AbandonSysex() {
    vnl::log::info(
        "VNL_MIDIInputFramer: dropped a system-exclusive message from the unit that a status "
        "byte interrupted before its F7");
    state_ = State::Idle;
}
