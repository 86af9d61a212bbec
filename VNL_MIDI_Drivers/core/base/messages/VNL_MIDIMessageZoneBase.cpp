#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZoneBase.h"

VNL_MIDIMessageZoneBase::~VNL_MIDIMessageZoneBase() = default;

void VNL_MIDIMessageZoneBase::Free(VNL_MIDIMessage* message) {
    // Returning a message twice would put it on the free list twice and let two
    // dispatches share it.
    if (message == nullptr || !message->InUse()) {
        return;
    }
    message->nextFreeIndex_ = firstFreeIndex_;
    firstFreeIndex_ = message->poolIndex_;
    message->Free();
}

void VNL_MIDIMessageZoneBase::Unlink(VNL_MIDIMessage& message) {
    message.Use();
    firstFreeIndex_ = message.nextFreeIndex_;
    message.nextFreeIndex_ = VNL_MIDIMessage::kNoIndex;
}

void VNL_MIDIMessageZoneBase::SetFreeListLink(VNL_MIDIMessage& message,
                                              std::uint32_t nextFreeIndex) {
    message.nextFreeIndex_ = nextFreeIndex;
}
