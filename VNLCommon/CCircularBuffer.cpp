/*
 * Every call that moves a mark takes the busy flag with acquire and gives it back on each return
 * path, refusals included. held derives the count from the two marks alone, and AddByte, GetByte
 * and AddWhatFits are built on AddBytes and GetBytes.
 */
#include "VNLCommon/CCircularBuffer.h"

#include <algorithm>
#include <cstring>

namespace vnl::common {

std::size_t CCircularBuffer::held() const {
    // With in at 10 and out at 32760 the marks have wrapped: 32768 - 32760 + 10 gives 18 held.
    return in_ >= out_ ? in_ - out_ : kCapacity - out_ + in_;
}

std::size_t CCircularBuffer::BytesRemaining() const {
    return held();
}

bool CCircularBuffer::IsEmpty() const {
    return in_ == out_;
}

bool CCircularBuffer::IsBusy() const {
    return busy_.load(std::memory_order_relaxed);
}

bool CCircularBuffer::AddBytes(const std::uint8_t* bytes, std::size_t n) {
    if (!acquire()) {
        return false;
    }
    if (n > kMaxHeld - held()) {
        release();
        return false;
    }
    // Written in two pieces: with in at 32760 and n of 20, 8 bytes go to the end, 12 go to the
    // start, and in becomes 12.
    const std::size_t first = std::min(n, kCapacity - in_);
    if (n > 0) {
        std::memcpy(data_.data() + in_, bytes, first);
        std::memcpy(data_.data(), bytes + first, n - first);
    }
    in_ = (in_ + n) % kCapacity;
    release();
    return true;
}

bool CCircularBuffer::AddByte(std::uint8_t byte) {
    return AddBytes(&byte, 1);
}

std::size_t CCircularBuffer::AddWhatFits(const std::uint8_t* bytes, std::size_t n) {
    const std::size_t piece = std::min(n, Room());
    // When there is no room, AddBytes is not called at all; when the ring is busy, its refusal
    // also yields 0.
    return piece != 0 && AddBytes(bytes, piece) ? piece : 0;
}

std::size_t CCircularBuffer::GetBytes(std::uint8_t* out, std::size_t n) {
    if (!acquire()) {
        return 0;
    }
    const std::size_t count = std::min(n, held());
    const std::size_t first = std::min(count, kCapacity - out_);
    if (count > 0) {
        std::memcpy(out, data_.data() + out_, first);
        std::memcpy(out + first, data_.data(), count - first);
    }
    out_ = (out_ + count) % kCapacity;
    release();
    return count;
}

bool CCircularBuffer::GetByte(std::uint8_t& out) {
    return GetBytes(&out, 1) == 1;
}

void CCircularBuffer::Reset(std::uint64_t in, std::uint64_t out) {
    if (!acquire()) {
        return;
    }
    // A saved mark of 32770 becomes 2.
    in_ = in % kCapacity;
    out_ = out % kCapacity;
    release();
}

std::size_t CCircularBuffer::MoveOutMarkBy(std::size_t n) {
    if (!acquire()) {
        return 0;
    }
    const std::size_t count = std::min(n, held());
    out_ = (out_ + count) % kCapacity;
    release();
    return count;
}

}  // namespace vnl::common
