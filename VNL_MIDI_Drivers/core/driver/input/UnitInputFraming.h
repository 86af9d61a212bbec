#pragma once
// The unit's bytes on their way to whole messages: the input ring, the piece
// of it in hand, and the framer, which keeps an unfinished message itself.
//
// A read with nothing left over from earlier reads is framed where it lies,
// copied neither into the ring nor out of it; otherwise it is appended to the
// ring first. A read larger than the ring's free room goes in piece by piece,
// each framed before the next, so nothing is lost; bytes the ring refuses
// (full of unread bytes, or busy) are dropped and logged, never written over
// unread ones. Framing is done by the dispatch given at construction (the
// I/O processor's), which takes the messages with Next, or a run of whole
// ones at a time with TakeWholeMessages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "VNLCommon/CCircularBuffer.h"
#include "VNL_MIDI_Drivers/core/driver/input/MIDIInputFramer.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

class UnitInputFraming {
  public:
    // Room for any message Next frames.
    static constexpr std::size_t kFrameSize = MIDIInputFramer::kMaxMessageLength;
    // The most bytes taken out of the ring in one piece.
    static constexpr std::size_t kPieceSize = 4096;

    explicit UnitInputFraming(std::function<void()> dispatchFramed)
        : dispatchFramed_(std::move(dispatchFramed)) {}
    UnitInputFraming(const UnitInputFraming&) = delete;
    UnitInputFraming& operator=(const UnitInputFraming&) = delete;

    // Bytes read from the unit; every whole message among them is dispatched.
    void Take(const std::uint8_t* bytes, std::size_t length);

    // Frames the next whole message into frame (kFrameSize bytes); its
    // length, or 0 when no whole message is in hand or in the ring. Runs once
    // per message: the common case stays free of calls.
    std::uint32_t Next(std::uint8_t* frame) {
        const std::uint32_t length = framer_.Next(cursor_, end_, frame);
        return length != 0 ? length : FrameFromRing(frame);
    }
    // Hands a run of whole messages lying at the cursor to each(length), each
    // copied to frame in turn (MIDIInputFramer::TakeWholeMessages).
    template <typename Each>
    void TakeWholeMessages(std::uint8_t* frame, Each&& each) {
        cursor_ = framer_.TakeWholeMessages(cursor_, end_, frame, std::forward<Each>(each));
    }

  private:
    bool NothingLeftToFrame() const { return cursor_ == end_ && ring_.BytesRemaining() == 0; }
    // Takes the next piece out of the ring when the one in hand is framed.
    std::uint32_t FrameFromRing(std::uint8_t* frame);
    // The number of bytes framed where they lie.
    std::size_t FrameInPlace(const std::uint8_t* bytes, std::size_t length);
    void FrameThroughRing(const std::uint8_t* bytes, std::size_t length);

    std::function<void()> dispatchFramed_;
    vnl::common::CCircularBuffer ring_;
    vnl::log::DropReport dropped_{LOG_ERR, "input from the unit", "byte(s)"};
    // Bytes taken out of the ring in one piece; those from cursor_ to end_
    // are not framed yet.
    std::array<std::uint8_t, kPieceSize> piece_{};
    const std::uint8_t* cursor_ = piece_.data();
    const std::uint8_t* end_ = piece_.data();
    MIDIInputFramer framer_;
};
