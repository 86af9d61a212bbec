/*
 * In an emulating keyset with bank state available, holding this button enables bank changes
 * instead of acting. A short tap with no bank change is replayed as a full press and release.
 * Otherwise it behaves as a plain multi-colour button.
 */
#include "VNL_MIDI_Drivers/model/controls/Tessel_Driver_Bank_Enable_Control.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/BankState.h"

void Tessel_Driver_Bank_Enable_Control::Execute(std::int32_t value, ControlAxis axis,
                                                VNL_MIDIMessage* message) {
    VNL_DriverKeyset* keyset = Keyset();
    DriverContext* context = Context();
    BankState* banks = context ? context->Banks() : nullptr;
    if (!keyset || keyset->EmulationMode() == VNL_DriverKeyset::kNoEmulation || !banks) {
        VNL_Driver_MultiColorButtonControl::Execute(value, axis, message);
        return;
    }
    const double now = context->Now();
    if (value != 0) {
        pressTime_ = now;
        banks->SetBankChangeEnabled(true);
        return;
    }
    banks->SetBankChangeEnabled(false);
    if (!banks->WasBankChangePerformed() && now - pressTime_ < kClickSeconds) {
        // Example: pressed at 10.0 s and released at 10.2 s with no bank note sent, the base sees
        // a 1 then a 0; released at 10.4 s instead, nothing runs.
        VNL_Driver_MultiColorButtonControl::Execute(1, axis, message);
        VNL_Driver_MultiColorButtonControl::Execute(0, axis, message);
    }
    banks->SetBankChangePerformed(false);
}
