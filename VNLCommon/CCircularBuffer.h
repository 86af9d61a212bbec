#pragma once
// A byte ring of 32768 bytes that holds at most 32767 (in mark equal to out
// mark means empty). The driver's transport write ring, the I/O processor's
// input ring and the deferred-response ring are rings of this kind.
//
// Every operation that moves a mark first takes the busy flag and does nothing
// when it is already taken: a second caller colliding with a running
// operation loses its bytes instead of corrupting the marks. The flag is an
// atomic test-and-set, so a collision is caught reliably.
//
// A write that does not fit whole (more than the free space) is refused whole:
// unread bytes are never overwritten. The writer counts and reports what it
// could not add.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vnl::common {

class CCircularBuffer {
  public:
    static constexpr std::size_t kCapacity = 32768;
    static constexpr std::size_t kMaxHeld = kCapacity - 1;

    CCircularBuffer() = default;
    virtual ~CCircularBuffer() = default;
    CCircularBuffer(const CCircularBuffer&) = delete;
    CCircularBuffer& operator=(const CCircularBuffer&) = delete;

    // Appends all n bytes, or none: false while busy or when n exceeds the
    // free space.
    bool AddBytes(const std::uint8_t* bytes, std::size_t n);
    bool AddByte(std::uint8_t byte);
    // Appends as many of the n bytes as there is room for; how many that was
    // (0 while busy or full).
    std::size_t AddWhatFits(const std::uint8_t* bytes, std::size_t n);

    // Reads up to n bytes (as many as held) and advances the out mark; 0 while busy.
    std::size_t GetBytes(std::uint8_t* out, std::size_t n);
    // False when empty or busy.
    bool GetByte(std::uint8_t& out);

    std::size_t BytesRemaining() const;
    // How many more bytes AddBytes takes now.
    std::size_t Room() const { return kMaxHeld - held(); }
    bool IsEmpty() const;
    bool IsBusy() const;

    // The marks, for a later rewind with Reset.
    std::uint64_t GetBufferIn() const { return in_; }
    std::uint64_t GetBufferOut() const { return out_; }

    // Sets both marks, each taken modulo the capacity: rewinds the out mark to
    // a saved value or puts back unread bytes. Nothing happens while busy.
    void Reset(std::uint64_t in, std::uint64_t out);

    // Skips up to n held bytes; returns how many; 0 while busy.
    std::size_t MoveOutMarkBy(std::size_t n);

    // Names the ring for whoever looks at it in a debugger (the transport's
    // write ring is 1234); nothing reads it.
    void SetDebugID(std::uint32_t id) { debugID_ = id; }

  private:
    bool acquire() { return !busy_.exchange(true, std::memory_order_acquire); }
    void release() { busy_.store(false, std::memory_order_release); }
    std::size_t held() const;

    std::array<std::uint8_t, kCapacity> data_{};
    std::uint64_t in_ = 0;
    std::uint64_t out_ = 0;
    std::atomic<bool> busy_{false};
    std::uint32_t debugID_ = 0;
};

}  // namespace vnl::common
