#pragma once
// The interface of a pool of MIDI messages kept on a free list by pool index:
// taking and returning a message is a constant-time index operation.

#include <cstdint>

#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"

class VNL_MIDIMessageZoneBase {
  public:
    VNL_MIDIMessageZoneBase() = default;
    virtual ~VNL_MIDIMessageZoneBase();

    VNL_MIDIMessageZoneBase(const VNL_MIDIMessageZoneBase&) = delete;
    VNL_MIDIMessageZoneBase& operator=(const VNL_MIDIMessageZoneBase&) = delete;

    // A free message marked in use, or none when the pool is exhausted.
    virtual VNL_MIDIMessage* UseNextFree() = 0;
    // Returns a message to the pool; it is the next one handed out. None, and a
    // message that is not in use (already returned), are ignored.
    virtual void Free(VNL_MIDIMessage* message);

  protected:
    // Takes the head of the free list out of it; `message` is the pool's message
    // at FirstFreeIndex().
    void Unlink(VNL_MIDIMessage& message);
    std::uint32_t FirstFreeIndex() const { return firstFreeIndex_; }
    void SetFreeListLink(VNL_MIDIMessage& message, std::uint32_t nextFreeIndex);

  private:
    std::uint32_t firstFreeIndex_ = 0;
};
