#pragma once
// One keyset's responders to host MIDI, filed by status byte (0x80 to 0xFF;
// a channel message's channel is part of its status). The I/O processor asks
// the selected keyset's unmapper for each whole host message; every responder
// of that status byte sees it, in the order they registered, each writing
// after the one before. A note-off reaches the responders of the note-on of
// its channel too, as the note-on of velocity 0 MIDI defines it to be. The
// lists refer to the responders; they do not own them.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class VNL_Driver_MIDIResponder;
class VNL_DriverKeyset;

class VNL_Driver_MIDIUnampper {
  public:
    static constexpr std::uint8_t kFirstStatus = 0x80;
    static constexpr std::size_t kStatusCount = 128;

    explicit VNL_Driver_MIDIUnampper(VNL_DriverKeyset* keyset) : keyset_(keyset) {}

    // Files the responder under each status byte it names (data bytes are skipped).
    void AddResponder(VNL_Driver_MIDIResponder* responder);
    // Takes the responder out of every list, whatever status bytes it names now.
    void RemoveResponder(VNL_Driver_MIDIResponder* responder);
    void RemoveAllResponders();

    // The bytes the responders of the message's status byte wrote to out. The
    // walk stops at a responder whose longest answer would not fit. A
    // note-off goes on to the note-on's responders as velocity 0, after its
    // own and to none of them a second time.
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message, std::span<std::uint8_t> out);

    // How many responders listen to a status byte.
    std::size_t ResponderCount(std::uint8_t status) const;
    VNL_DriverKeyset* Keyset() const { return keyset_; }

  private:
    // One status byte's walk, past the responders in skipped.
    std::size_t Walk(std::span<const std::uint8_t> message, std::span<std::uint8_t> out,
                     const std::vector<VNL_Driver_MIDIResponder*>* skipped);

    VNL_DriverKeyset* keyset_;
    std::array<std::vector<VNL_Driver_MIDIResponder*>, kStatusCount> lists_;
};
