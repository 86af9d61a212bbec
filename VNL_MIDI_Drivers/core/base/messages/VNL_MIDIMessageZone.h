/*
 * Owns the messages in a fixed array whose positions are the pool indices that the base's
 * free-list links name.
 */
#pragma once
// The I/O processor's pool of 128 messages, created once.

#include <array>
#include <memory>

#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZoneBase.h"

class VNL_MIDIMessageZone : public VNL_MIDIMessageZoneBase {
  public:
    static constexpr std::uint32_t kMessageCount = 128;

    VNL_MIDIMessageZone();
    ~VNL_MIDIMessageZone() override;

    VNL_MIDIMessage* UseNextFree() override;

  private:
    std::array<std::unique_ptr<VNL_MIDIMessage>, kMessageCount> messages_;
};
