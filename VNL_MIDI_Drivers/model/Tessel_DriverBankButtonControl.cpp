#include "VNL_MIDI_Drivers/model/Tessel_DriverBankButtonControl.h"

#include <array>

#include "VNL_MIDI_Drivers/core/runtime/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverKeyset.h"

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

void Tessel_DriverBankButtonControl::Execute(std::int32_t value, std::uint32_t axis,
                                             VNL_MIDIMessage* message) {
    auto* processor = dynamic_cast<TesselIOProcessor*>(IOProcessor());
    const bool pressed = value != 0;
    const bool noteForThisPress =
        pressed && processor && InEmulationMode() && processor->IsBankChangeEnabled();
    if (noteForThisPress || (!pressed && pressSentNote_)) {
        if (processor) {
            SendBankNote(*processor, pressed);
            // A note closed after bank enable's release must not spoil its
            // next click.
            if (processor->IsBankChangeEnabled()) {
                processor->SetBankChangePerformed(true);
            }
        }
        pressSentNote_ = pressed;
        return;
    }
    pressSentNote_ = false;
    VNL_DriverButtonControl::Execute(value, axis, message);
}

void Tessel_DriverBankButtonControl::SendBankNote(TesselIOProcessor& processor, bool pressed) {
    const std::array<std::uint8_t, 4> note{kNoteOnCodeIndex, kNoteOnChannel1, BankNoteNumber(),
                                           pressed ? kPressedVelocity : kReleasedVelocity};
    processor.MIDIToHost(note.data(), note.size());
}
