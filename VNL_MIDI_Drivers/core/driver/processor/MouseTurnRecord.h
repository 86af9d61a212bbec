#pragma once
// The one mouse movement in progress in the driver (none when idle): mouse
// actions and built-in procedures take turns through it.

#include "VNL_MIDI_Drivers/services/MouseTurn.h"

class MouseTurnRecord final : public MouseTurn {
  public:
    VNL_Driver_MouseMixin* CurrentlyActiveMouseAction() const override { return active_; }
    void SetCurrentlyActiveMouseAction(VNL_Driver_MouseMixin* mixin) override { active_ = mixin; }
    bool TakeTurn(VNL_Driver_MouseMixin* mixin) override {
        active_ = mixin;
        return true;
    }

  private:
    VNL_Driver_MouseMixin* active_ = nullptr;
};
