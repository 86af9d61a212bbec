/*
 * Stores handshake flags; clearing either one wakes the processor so periodic work resumes.
 */
#include "VNL_MIDI_Drivers/core/driver/processor/UnitHandshake.h"

void UnitHandshake::SetIdentityConfirmed(bool confirmed) {
    identityConfirmed_ = confirmed;
    if (!confirmed) {
        wake_();
    }
}

void UnitHandshake::SetHostModeSent(bool sent) {
    hostModeSent_ = sent;
    if (!sent) {
        wake_();
    }
}
