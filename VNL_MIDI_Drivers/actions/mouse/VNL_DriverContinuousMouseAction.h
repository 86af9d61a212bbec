#pragma once
// A mouse action for a control that moves (encoder, jog, shuttle, trackball):
// the first movement starts the gesture at its point, each further movement
// moves, drags or scrolls by its amount, and the control's rest value (the
// zero it sends after a pause) ends the gesture.

#include "VNL_MIDI_Drivers/actions/mouse/VNL_DriverMouseAction.h"

class VNL_DriverContinuousMouseAction : public VNL_DriverMouseAction {
  public:
    using VNL_DriverMouseAction::VNL_DriverMouseAction;

    // The value is not kept as the last value.
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    // One step of a gesture in progress: the vertical operations move y, the
    // others x; the scroll-wheel operations scroll by the step instead.
    virtual void ContinueAction(ControlAxis axis, std::int32_t value);

  protected:
    // Moves the current point by the step along x or y and drags there.
    void MoveBy(bool vertical, float step);

  private:
    Point Advanced(bool vertical, float step) const;
};
