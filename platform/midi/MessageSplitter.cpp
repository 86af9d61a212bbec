#include "platform/midi/MessageSplitter.h"

namespace vnl::midi {
namespace {

// Length of a message that starts with this status byte (0xF0: open-ended).
std::size_t lengthOf(std::uint8_t status) {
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
        if (byte >= 0xF8) {
            std::uint8_t realtime[1] = {byte};
            sink(realtime);
        } else if (byte & 0x80) {
            status(byte, sink);
        } else {
            data(byte, sink);
        }
    }
}

void MessageSplitter::status(std::uint8_t byte, const Sink& sink) {
    if (inSysEx_) {
        // F7 closes the message; any other status ends it unfinished.
        if (byte == 0xF7 && !sysExOverflow_) {
            message_.push_back(byte);
            sink(message_);
        }
        inSysEx_ = false;
        message_.clear();
        if (byte == 0xF7)
            return;
    }
    message_.clear();
    expected_ = 0;
    if (byte == 0xF7)
        return;  // stray end of system-exclusive
    runningStatus_ = byte < 0xF0 ? byte : 0;
    message_.push_back(byte);
    if (byte == 0xF0) {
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
        if (message_.size() + 1 >= maxSysEx_) {
            if (!sysExOverflow_)
                ++oversizeDropped_;
            sysExOverflow_ = true;
        } else {
            message_.push_back(byte);
        }
        return;
    }
    if (expected_ == 0) {
        if (runningStatus_ == 0)
            return;  // stray data byte
        message_.assign(1, runningStatus_);
        expected_ = lengthOf(runningStatus_);
    }
    message_.push_back(byte);
    if (message_.size() == expected_)
        finish(sink);
}

void MessageSplitter::finish(const Sink& sink) {
    sink(message_);
    message_.clear();
    expected_ = 0;
}

}  // namespace vnl::midi
