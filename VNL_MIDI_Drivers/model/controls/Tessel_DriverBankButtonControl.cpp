#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankButtonControl.h"

#include <array>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/BankState.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"

namespace {

// The bank note in the driver's flagged form: code index 9 (note on), note on
// on channel 1, the note, full velocity while pressed.
constexpr std::uint8_t kNoteOnCodeIndex = 0x09;
constexpr std::uint8_t kNoteOnChannel1 = 0x90;
constexpr std::uint8_t kPressedVelocity = 0x7F;
constexpr std::uint8_t kReleasedVelocity = 0x00;

}  // namespace

bool Tessel_DriverBankButtonControl::InEmulationMode() {
    VNL_DriverKeyset* keyset = Keyset();
    return keyset && keyset->EmulationMode() != VNL_DriverKeyset::kNoEmulation;
}

void Tessel_DriverBankButtonControl::Execute(std::int32_t value, ControlAxis axis,
                                             VNL_MIDIMessage* message) {
    const DriverContext* context = Context();
    BankState* banks = context ? context->Banks() : nullptr;
    HostMIDIOutput* host = context ? context->HostMIDI() : nullptr;
    // Both come with the product's processor, or neither.
    const bool product = banks && host;
    const bool pressed = value != 0;
    const bool noteForThisPress =
        pressed && product && InEmulationMode() && banks->IsBankChangeEnabled();
    if (noteForThisPress || (!pressed && pressSentNote_)) {
        if (product) {
            SendBankNote(*host, pressed);
            // A note closed after bank enable's release must not spoil its
            // next click.
            if (banks->IsBankChangeEnabled()) {
                banks->SetBankChangePerformed(true);
            }
        }
        pressSentNote_ = pressed;
        return;
    }
    pressSentNote_ = false;
    VNL_DriverButtonControl::Execute(value, axis, message);
}

void Tessel_DriverBankButtonControl::SendBankNote(HostMIDIOutput& host, bool pressed) {
    const std::array<std::uint8_t, 4> note{kNoteOnCodeIndex, kNoteOnChannel1, BankNoteNumber(),
                                           pressed ? kPressedVelocity : kReleasedVelocity};
    host.MIDIToHost(note.data(), note.size());
}
