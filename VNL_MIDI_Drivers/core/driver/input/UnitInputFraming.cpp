#include "VNL_MIDI_Drivers/core/driver/input/UnitInputFraming.h"

void UnitInputFraming::Take(const std::uint8_t* bytes, std::size_t length) {
    std::size_t done = 0;
    if (NothingLeftToFrame()) {
        done = FrameInPlace(bytes, length);
    }
    if (done < length || !NothingLeftToFrame()) {
        FrameThroughRing(bytes + done, length - done);
    }
}

// What a framer that stopped early left of the read goes to the ring.
std::size_t UnitInputFraming::FrameInPlace(const std::uint8_t* bytes, std::size_t length) {
    const std::uint8_t* end = bytes + length;
    cursor_ = bytes;
    end_ = end;
    dispatchFramed_();
    // Once the read is used up, framing moves on to the (empty) ring and
    // leaves the read's range.
    const std::size_t done = end_ == end ? static_cast<std::size_t>(cursor_ - bytes) : length;
    cursor_ = end_ = piece_.data();
    return done;
}

void UnitInputFraming::FrameThroughRing(const std::uint8_t* bytes, std::size_t length) {
    std::size_t done = 0;
    // One pass even for no bytes: framing an earlier input may have stopped
    // early (a subclass's framer, a busy ring).
    do {
        const std::size_t taken = ring_.AddWhatFits(bytes + done, length - done);
        dispatchFramed_();
        if (taken == 0 && done < length) {
            dropped_.add(length - done, "the input ring is full or busy");
            break;
        }
        done += taken;
    } while (done < length);
}

std::uint32_t UnitInputFraming::FrameFromRing(std::uint8_t* frame) {
    for (;;) {
        cursor_ = piece_.data();
        end_ = cursor_ + ring_.GetBytes(piece_.data(), piece_.size());
        if (cursor_ == end_) {
            return 0;
        }
        if (const std::uint32_t length = framer_.Next(cursor_, end_, frame)) {
            return length;
        }
    }
}
