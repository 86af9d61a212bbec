/*
 * Turns the bank-enable button into a held modifier while the keyset emulates. A press marks bank
 * change as enabled. A release clears it, and when no bank change happened and the hold was
 * shorter than kClickSeconds, it plays one full press and release of the plain button.
 */
#include "VNL_MIDI_Drivers/model/Tessel_Driver_Bank_Enable_Control.h"

#include "VNL_MIDI_Drivers/core/runtime/DriverContext.h"
#include "VNL_MIDI_Drivers/core/runtime/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverKeyset.h"

void Tessel_Driver_Bank_Enable_Control::Execute(std::int32_t value, std::uint32_t axis,
                                                VNL_MIDIMessage* message) {
    VNL_DriverKeyset* keyset = Keyset();
    auto* processor = dynamic_cast<TesselIOProcessor*>(IOProcessor());
    DriverContext* context = Context();
    // Without emulation, a processor of this product or a context, the button acts as a plain
    // multicolour button.
    if (!keyset || keyset->EmulationMode() == VNL_DriverKeyset::kNoEmulation || !processor ||
        !context) {
        VNL_Driver_MultiColorButtonControl::Execute(value, axis, message);
        return;
    }
    const double now = context->Now();
    if (value != 0) {
        pressTime_ = now;
        processor->SetBankChangeEnabled(true);
        return;
    }
    processor->SetBankChangeEnabled(false);
    if (!processor->WasBankChangePerformed() && now - pressTime_ < kClickSeconds) {
        VNL_Driver_MultiColorButtonControl::Execute(1, axis, message);
        VNL_Driver_MultiColorButtonControl::Execute(0, axis, message);
    }
    // Cleared on every release, so the next hold starts fresh.
    processor->SetBankChangePerformed(false);
}
