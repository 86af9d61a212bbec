#pragma once
// The pointer is one: the mouse movement in progress (none when idle) is
// recorded here, so that a mouse action or built-in procedure starting a
// movement ends the one another left unfinished.

class VNL_Driver_MouseMixin;

class MouseTurn {
  public:
    virtual ~MouseTurn() = default;
    virtual VNL_Driver_MouseMixin* CurrentlyActiveMouseAction() const = 0;
    virtual void SetCurrentlyActiveMouseAction(VNL_Driver_MouseMixin* mixin) = 0;
    // Records mixin as the movement in progress; false where no movement may
    // start (nothing keeps the record).
    virtual bool TakeTurn(VNL_Driver_MouseMixin* mixin) = 0;
};
