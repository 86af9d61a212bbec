#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIUnampper.h"

#include <algorithm>
#include <array>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

void VNL_Driver_MIDIUnampper::AddResponder(VNL_Driver_MIDIResponder* responder) {
    std::array<std::uint8_t, VNL_Driver_MIDIResponder::kMaxStatusBytes> statuses{};
    const std::uint32_t count =
        std::min(responder->StatusBytes(statuses), VNL_Driver_MIDIResponder::kMaxStatusBytes);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (statuses[i] >= kFirstStatus) {
            lists_[statuses[i] - kFirstStatus].push_back(responder);
        }
    }
}

// A responder's status bytes can change while it is filed (a unit connected
// stand-alone answers on other channels): every list is searched.
void VNL_Driver_MIDIUnampper::RemoveResponder(VNL_Driver_MIDIResponder* responder) {
    for (auto& list : lists_) {
        std::erase(list, responder);
    }
}

void VNL_Driver_MIDIUnampper::RemoveAllResponders() {
    for (auto& list : lists_) {
        list.clear();
    }
}

// A note-off is also the note-on of velocity 0 it stands for: the responders
// of the note-on hear that too, unless they heard the note-off itself.
std::uint32_t VNL_Driver_MIDIUnampper::UnmapMessage(std::span<const std::uint8_t> message,
                                                    std::span<std::uint8_t> out) {
    if (message.empty() || message[0] < kFirstStatus) {
        return 0;
    }
    const std::vector<VNL_Driver_MIDIResponder*>& heard = lists_[message[0] - kFirstStatus];
    std::size_t written = Walk(message, out, nullptr);
    if (const std::optional<ThreeByteMessage> noteOn = NoteOnOfNoteOff(message)) {
        written += Walk(*noteOn, out.subspan(written), &heard);
    }
    return static_cast<std::uint32_t>(written);
}

std::size_t VNL_Driver_MIDIUnampper::Walk(std::span<const std::uint8_t> message,
                                          std::span<std::uint8_t> out,
                                          const std::vector<VNL_Driver_MIDIResponder*>* skipped) {
    std::size_t written = 0;
    // By index: a responder that leaves the list while it answers must not
    // invalidate the walk.
    const std::vector<VNL_Driver_MIDIResponder*>& responders = lists_[message[0] - kFirstStatus];
    for (std::size_t i = 0; i < responders.size(); ++i) {
        VNL_Driver_MIDIResponder* responder = responders[i];
        if (skipped && std::ranges::find(*skipped, responder) != skipped->end()) {
            continue;
        }
        const std::size_t room = out.size() - written;
        if (responder->UnmappedMessageLength() > room) {
            break;
        }
        written +=
            std::min<std::size_t>(responder->UnmapMessage(message, out.subspan(written)), room);
    }
    return written;
}

std::size_t VNL_Driver_MIDIUnampper::ResponderCount(std::uint8_t status) const {
    return status >= kFirstStatus ? lists_[status - kFirstStatus].size() : 0;
}
