#pragma once
// One pooled MIDI message: the plain bytes of a hardware message (possibly
// several messages back to back), up to 127 bytes. The pool hands one out for
// each dispatch of a hardware message, so the input path allocates nothing.

#include <array>
#include <cstdint>

class VNL_MIDIMessage {
  public:
    static constexpr std::uint32_t kCapacity = 128;  // bytes held: at most kCapacity - 1
    static constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;

    explicit VNL_MIDIMessage(std::uint32_t poolIndex = 0);
    virtual ~VNL_MIDIMessage();

    VNL_MIDIMessage(const VNL_MIDIMessage&) = delete;
    VNL_MIDIMessage& operator=(const VNL_MIDIMessage&) = delete;

    // Copies the bytes in; 128 bytes or more are stored as an empty message.
    void SetMessage(const std::uint8_t* bytes, std::uint32_t length);
    // Capacity in, message length out; 0 (and nothing copied) when it does not fit.
    void GetMessage(std::uint8_t* buffer, std::uint32_t& length) const;

    // The message as a flagged stream; capacity in, bytes written out, 0 when the
    // capacity is too small.
    virtual void GetMessageWithFlag(std::uint8_t* buffer, std::uint32_t& length) const;
    // A system-exclusive message cut into three-byte pieces with a flag each.
    virtual void GetSysexWithFlags(std::uint8_t* buffer, std::uint32_t& length) const;

    void Use() { inUse_ = true; }
    void Free();

    bool InUse() const { return inUse_; }
    std::uint32_t PoolIndex() const { return poolIndex_; }

  private:
    friend class VNL_MIDIMessageZoneBase;

    std::uint32_t length_ = 0;
    std::array<std::uint8_t, kCapacity> bytes_{};
    std::uint32_t poolIndex_;
    std::uint32_t nextFreeIndex_ = kNoIndex;
    bool inUse_ = false;
};
