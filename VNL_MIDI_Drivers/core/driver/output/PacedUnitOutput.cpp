#include "VNL_MIDI_Drivers/core/driver/output/PacedUnitOutput.h"

void PacedUnitOutput::SendOutputQueue() {
    if (queue_.Count() == 0) {
        return;
    }
    for (int i = 0; i < kPerRun; ++i) {
        SendNextQElem();
    }
    // The rest leaves kPerRun per run, at the short interval.
    if (queue_.Busy()) {
        wake_();
    }
}

void PacedUnitOutput::SendRun() {
    if (!queue_.Busy()) {
        return;
    }
    for (int i = 0; i < kPerRun; ++i) {
        SendNextQElem();
    }
}
