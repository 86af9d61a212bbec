#pragma once
// No record of the pointer while no processor runs: no movement is in
// progress, and none may start: no later one could end it.

#include "VNL_MIDI_Drivers/services/MouseTurn.h"

class NullMouseTurn final : public MouseTurn {
  public:
    VNL_Driver_MouseMixin* CurrentlyActiveMouseAction() const override { return nullptr; }
    void SetCurrentlyActiveMouseAction(VNL_Driver_MouseMixin*) override {}
    bool TakeTurn(VNL_Driver_MouseMixin*) override { return false; }
};
