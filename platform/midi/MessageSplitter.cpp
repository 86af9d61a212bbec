/*
 * Sends each byte down one of three paths. Real-time bytes go straight to the sink, status bytes
 * end or begin a message, and data bytes extend the current one. A message gathers in message_
 * until expected_ bytes, or an F7 for system exclusive, arrive; then it goes to the sink. Anything
 * cut off is tallied as dropped instead.
 */
#include "platform/midi/MessageSplitter.h"

namespace vnl::midi {
namespace {

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;
constexpr std::uint8_t kFirstRealTime = 0xF8;
constexpr std::uint8_t kStatusBit = 0x80;

// Length of a message that starts with this status byte (0xF0: open-ended).
std::size_t lengthOf(std::uint8_t status) {
    // Statuses 0xC0 to 0xDF take one data byte and the other channel statuses take two, so 0x90
    // gives 3 and 0xC5 gives 2.
    if (status < 0xF0)
        return (status & 0xE0) == 0xC0 ? 2 : 3;
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
            return 3;
        default:
            return 1;
    }
}

}  // namespace

void MessageSplitter::feed(std::span<const std::uint8_t> bytes, const Sink& sink) {
    for (std::uint8_t byte : bytes) {
        if (byte >= kFirstRealTime) {
            std::uint8_t realtime[1] = {byte};
            sink(realtime);
        } else if (byte & kStatusBit) {
            status(byte, sink);
        } else {
            data(byte, sink);
        }
    }
}

void MessageSplitter::cutShort() {
    drop(Dropped::CutShort, unfinishedBytes());
    message_.clear();
    expected_ = 0;
    statusRepeated_ = false;
}

void MessageSplitter::status(std::uint8_t byte, const Sink& sink) {
    if (inSysEx_) {
        inSysEx_ = false;
        if (byte == kSysExEnd) {
            if (sysExOverflow_) {
                drop(Dropped::TooLong, 1);
            } else {
                message_.push_back(byte);
                sink(message_);
            }
            message_.clear();
            return;
        }
        // Any other status ends the message unfinished.
        if (!sysExOverflow_)
            cutShort();
        message_.clear();
    } else if (!message_.empty()) {
        cutShort();
    }
    if (byte == kSysExEnd) {
        drop(Dropped::StrayEnd, 1);
        return;
    }
    // Only channel statuses become the running status. After a system common message, data bytes
    // are therefore stray.
    runningStatus_ = byte < 0xF0 ? byte : 0;
    message_.push_back(byte);
    if (byte == kSysExStart) {
        inSysEx_ = true;
        sysExOverflow_ = false;
        return;
    }
    expected_ = lengthOf(byte);
    if (expected_ == 1)
        finish(sink);
}

void MessageSplitter::data(std::uint8_t byte, const Sink& sink) {
    if (inSysEx_) {
        if (sysExOverflow_) {
            drop(Dropped::TooLong, 1);
        } else if (message_.size() + 1 >= maxSysEx_) {
            // Too long to pass: what came of it so far is dropped now, the
            // rest as it comes.
            sysExOverflow_ = true;
            drop(Dropped::TooLong, message_.size() + 1);
            message_.clear();
        } else {
            message_.push_back(byte);
        }
        return;
    }
    if (expected_ == 0) {
        if (runningStatus_ == 0) {
            drop(Dropped::StrayData, 1);
            return;
        }
        // The stored status goes back in front, so 90 3C 40 3C 00 gives 90 3C 40 and then 90 3C
        // 00.
        message_.assign(1, runningStatus_);
        expected_ = lengthOf(runningStatus_);
        statusRepeated_ = true;
    }
    message_.push_back(byte);
    if (message_.size() == expected_)
        finish(sink);
}

void MessageSplitter::finish(const Sink& sink) {
    if (statusRepeated_)
        ++repeatedStatus_;
    handingOutRepeated_ = statusRepeated_;
    sink(message_);
    handingOutRepeated_ = false;
    message_.clear();
    expected_ = 0;
    statusRepeated_ = false;
}

}  // namespace vnl::midi
