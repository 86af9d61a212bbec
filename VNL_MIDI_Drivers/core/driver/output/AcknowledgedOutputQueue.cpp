/*
 * Cuts outgoing bytes into whole MIDI messages and sends each through the connected unit's filter,
 * a seven-bit rewrite when it carries eight-bit data, and then either a plain write or flow
 * control. Flow control shares waiting_, lastScreenDataTime_ and held_. Once a KDW-family unit is
 * sent screen data, later messages are held in arrival order until Acknowledged or
 * ReleaseIfOverdue writes them out up to the next screen data. UnitChanged sends held messages
 * through the whole path again.
 */
#include "VNL_MIDI_Drivers/core/driver/output/AcknowledgedOutputQueue.h"

#include <algorithm>
#include <string>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneUnit.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ToSevenBitASCII.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW_MIDI_Messages.h"
#include "platform/log/Log.h"

namespace {

using vnl::common::UnitId;

// Times are doubles of seconds: a wait of exactly the delay must count as over.
constexpr double kTimeTolerance = 1e-9;

}  // namespace

AcknowledgedOutputQueue::AcknowledgedOutputQueue(const StandaloneUnit& unit, DriverContext& context)
    : unit_(unit), context_(context) {}

void AcknowledgedOutputQueue::Queue(const std::uint8_t* bytes, std::size_t length) {
    std::size_t position = 0;
    while (bytes && position < length) {
        // Framing stops at the first position where no message starts, so a data byte there ends
        // the buffer's output. Example: 90 3C 7F C0 05 90 3C gives 3, then 2, then 3 with only 2
        // bytes left, so two messages go out. An unterminated system-exclusive message counts as
        // running to the end and goes out whole.
        const std::size_t n = MIDIMessageLength(bytes + position, length - position);
        // A message cut short at the end of the buffer is not written either.
        if (n == 0 || n > length - position) {
            break;
        }
        OutputOne(bytes + position, static_cast<std::uint32_t>(n));
        position += n;
    }
}

void AcknowledgedOutputQueue::OutputOne(const std::uint8_t* bytes, std::uint32_t length) {
    if (!UnitTakes(bytes, length)) {
        return;
    }
    // clean must live until the write or Hold has copied the bytes, since bytes may point into it.
    std::vector<std::uint8_t> clean;
    if (HasEightBitData(bytes, length)) {
        clean.resize(length);
        CopySevenBit(bytes, length, clean.data());
        bytes = clean.data();
    }
    // The Ky unit is written directly whatever the acknowledgement mode.
    if (unit_.Mode() == StandaloneMode::Ky) {
        Write(bytes, length);
    } else {
        FlowControlledWrite(bytes, length);
    }
}

bool AcknowledgedOutputQueue::UnitTakes(const std::uint8_t* bytes, std::uint32_t length) const {
    switch (unit_.Mode()) {
        case StandaloneMode::Ky:
            return BeginsWithUnit(bytes, length, UnitId::TesselKy) || bytes[0] == 0x80;
        case StandaloneMode::KD:
        case StandaloneMode::KDW:
        case StandaloneMode::KDW2:
            // Control changes on channels 1 to 8 (B0 to B7) pass even without the channel-strip
            // unit id.
            return BeginsWithUnit(bytes, length, UnitId::StandaloneChannelStrip) ||
                   (bytes[0] >= 0xB0 && bytes[0] <= 0xB7);
        case StandaloneMode::None:
            return true;
    }
    return true;
}

bool AcknowledgedOutputQueue::IsScreenData(const std::uint8_t* bytes, std::uint32_t length) const {
    return IsKDWFamily(unit_.Mode()) && MessageIsKDWScreenData(bytes, length, true);
}

void AcknowledgedOutputQueue::FlowControlledWrite(const std::uint8_t* bytes, std::uint32_t length) {
    if (ackMode_ == kNoFlowControl) {
        Write(bytes, length);
        return;
    }
    // Anything held, even with no wait, puts the new message behind it so order is kept.
    if (!held_.empty() || waiting_) {
        Hold(bytes, length);
        return;
    }
    if (IsKDWFamily(unit_.Mode())) {
        waiting_ = IsScreenData(bytes, length);
    }
    // The time is taken for every direct write here, not only for screen data.
    lastScreenDataTime_ = Now();
    Write(bytes, length);
}

void AcknowledgedOutputQueue::Hold(const std::uint8_t* bytes, std::uint32_t length) {
    if (length > SQueuedMIDIMessage::kCapacity) {
        dropped_.add(1, std::to_string(length) + " bytes are too long to hold");
        return;
    }
    // With 256 held, the first screen-data message from the front goes, else the front itself, so
    // the count is 256 again after the append.
    if (held_.size() >= kMaxHeldMessages) {
        auto oldest = std::find_if(held_.begin(), held_.end(), [this](const SQueuedMIDIMessage& m) {
            return IsScreenData(m.bytes.data(), m.length);
        });
        if (oldest == held_.end()) {
            oldest = held_.begin();
        }
        dropped_.add(1, std::to_string(held_.size()) +
                            " messages wait for an acknowledgement; the oldest screen data "
                            "goes");
        held_.erase(oldest);
    }
    SQueuedMIDIMessage& record = held_.emplace_back();
    record.length = length;
    std::copy(bytes, bytes + length, record.bytes.begin());
}

void AcknowledgedOutputQueue::Acknowledged() {
    waiting_ = false;
    while (!held_.empty()) {
        // next is used before pop_front, which would leave it dangling.
        const SQueuedMIDIMessage& next = held_.front();
        Write(next.bytes.data(), next.length);
        waiting_ = IsScreenData(next.bytes.data(), next.length);
        held_.pop_front();
        if (waiting_) {
            lastScreenDataTime_ = Now();
            break;
        }
    }
}

void AcknowledgedOutputQueue::ReleaseIfOverdue() {
    // The tolerance makes a wait begun at 10.0 count as overdue at 10.04 even when the subtraction
    // yields just under 0.04.
    if (ackMode_ != kNoFlowControl && waiting_ &&
        Now() - lastScreenDataTime_ >= kForcedAcknowledgementDelay - kTimeTolerance) {
        Acknowledged();
    }
}

void AcknowledgedOutputQueue::SetAcknowledgementMode(AcknowledgementMode mode) {
    ackMode_ = mode;
    if (mode != kNoFlowControl) {
        lastScreenDataTime_ = Now();
    }
}

void AcknowledgedOutputQueue::UnitChanged(bool forgetWait) {
    if (forgetWait) {
        waiting_ = false;
    }
    if (waiting_) {
        return;
    }
    std::deque<SQueuedMIDIMessage> previous;
    // Swapping first empties held_, so anything Hold adds during the replay goes to a fresh deque,
    // not the one being walked.
    previous.swap(held_);
    for (const SQueuedMIDIMessage& message : previous) {
        OutputOne(message.bytes.data(), message.length);
    }
}

void AcknowledgedOutputQueue::Write(const std::uint8_t* bytes, std::uint32_t length) {
    context_.MIDIToHardware(bytes, length);
}

double AcknowledgedOutputQueue::Now() const {
    return context_.Now();
}

std::uint32_t MIDIMessageLength(const std::uint8_t* bytes, std::size_t remaining) {
    if (!bytes || remaining == 0) {
        return 0;
    }
    const std::uint8_t status = bytes[0];
    // Example: F0 7E 7F F7 90 gives 4, the F7 included; without an F7 the whole remainder counts.
    if (status == 0xF0) {
        const auto* end = std::find(bytes + 1, bytes + remaining, std::uint8_t{0xF7});
        const std::size_t n = end == bytes + remaining ? remaining : (end - bytes) + 1;
        return static_cast<std::uint32_t>(n);
    }
    if (status < 0x80) {
        return 0;
    }
    if (status < 0xF0) {
        switch (status & 0xF0) {
            case 0xC0:
            case 0xD0:
                return 2;
            default:
                return 3;
        }
    }
    // F1 and F3 take one data byte; F2, F4, F5 and a lone F7 give 0, which stops Queue; F6 and F8
    // to FF count as one byte.
    switch (status) {
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
        case 0xF4:
        case 0xF5:
        case 0xF7:
            return 0;
        default:
            return 1;
    }
}
