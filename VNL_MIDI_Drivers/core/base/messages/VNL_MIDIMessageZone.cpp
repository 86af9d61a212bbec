/*
 * Fills the base's free list at construction and pops its head on each take.
 */
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"

VNL_MIDIMessageZone::VNL_MIDIMessageZone() {
    for (std::uint32_t i = 0; i < kMessageCount; ++i) {
        messages_[i] = std::make_unique<VNL_MIDIMessage>(i);
        // Links i to i + 1 and the last message to kNoIndex; with the head starting at 0, takes
        // come out 0, 1, 2 in order.
        SetFreeListLink(*messages_[i], i + 1 < kMessageCount ? i + 1 : VNL_MIDIMessage::kNoIndex);
    }
}

VNL_MIDIMessageZone::~VNL_MIDIMessageZone() = default;

VNL_MIDIMessage* VNL_MIDIMessageZone::UseNextFree() {
    const std::uint32_t index = FirstFreeIndex();
    if (index >= kMessageCount) {
        return nullptr;
    }
    VNL_MIDIMessage& message = *messages_[index];
    Unlink(message);
    return &message;
}
