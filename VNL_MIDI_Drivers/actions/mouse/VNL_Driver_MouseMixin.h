#pragma once
// What every mouse gesture of the driver shares: mouse actions and built-in
// procedures that move, click, drag or scroll. A gesture starts at a point
// its owner computes (SetupCursorLocation), or where the pointer stands
// (StartsAtPointer: no position is asked for, and steps move by offsets),
// with the modifier keys and, for a click, the left button held, and ends
// with the button and the keys let go. Only one gesture may be in progress in the driver at a time: the I/O
// processor keeps the one that is, and a start while another holds it is
// refused.
//
// A gesture in progress sits in the context's termination queue: a
// change of keyset, layer or front application ends it, since the control
// that would end it may no longer be the one that receives its events.
//
// A gesture whose point cannot be found (the agent has no such window or
// does not answer) does not start: nothing is posted, and the gesture stays
// idle until its next start. A gesture that is destroyed while it is in
// progress ends first, so no button or key stays held.
//
// Everything here runs on the driver I/O executor.

#include <cstdint>

#include "VNL_MIDI_Drivers/core/base/context/VNL_NeedsTermination.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlAxis.h"
#include "platform/events/Point.h"

class DriverContext;
class AgentRequests;
class EventOutput;

class VNL_Driver_MouseMixin : public VNL_NeedsTermination {
  public:
    using Point = vnl::events::Point;

    // context: the driver's (none: the gesture never starts).
    VNL_Driver_MouseMixin(DriverContext* context, std::uint16_t modifiers, bool click);
    virtual ~VNL_Driver_MouseMixin();
    VNL_Driver_MouseMixin(const VNL_Driver_MouseMixin&) = delete;
    VNL_Driver_MouseMixin& operator=(const VNL_Driver_MouseMixin&) = delete;

    // A button's press starts the gesture when no other is in progress; its
    // release ends the gesture this press started.
    virtual void ExecuteSub(ControlAxis axis, std::int32_t value);
    // Takes the driver's gesture slot and posts the start at the point found;
    // false (slot given back, nothing posted) when no point is found.
    virtual bool StartAction(ControlAxis axis, std::int32_t value);
    // Posts the end at the current point and gives back the slot, when this
    // gesture holds it.
    virtual void EndAction(ControlAxis axis, std::int32_t value);
    // Where the gesture starts; false when that cannot be known.
    virtual bool SetupCursorLocation(Point& point) = 0;
    // Whether the gesture starts where the pointer stands instead, wherever
    // that is.
    virtual bool StartsAtPointer() const { return false; }

    // No gesture is in progress in the driver.
    bool OkayToStart() const;
    VNL_Driver_MouseMixin* CurrentlyActiveMouseAction() const;
    void SetCurrentlyActiveMouseAction(VNL_Driver_MouseMixin* mixin);
    const VNL_Driver_MouseMixin* ThisMouseMixin() const { return this; }

    // Ends a gesture in progress at once (the keyset or the layer changes).
    void PerformTermination() override;

    std::uint16_t ModifierBits() const { return modifiers_; }
    bool Click() const { return click_; }
    Point CurrentPoint() const { return current_; }
    bool Started() const { return started_; }

  protected:
    DriverContext* Context() const { return context_; }
    // The context's desktop and agent services; none without a context.
    EventOutput* Events() const;
    AgentRequests* Agent() const;
    bool HoldsGestureSlot() const { return CurrentlyActiveMouseAction() == this; }
    void SetCurrentPoint(Point point) { current_ = point; }
    // Moves the gesture in progress to the point and posts the step: to the
    // point, or for a gesture at the pointer (whose points count from where
    // it started) by the whole pixels it moves, so that fractions of steps
    // add up before the pointer moves, as a point's rounding does.
    void StepTo(Point point);
    void SetStarted(bool started) { started_ = started; }
    // Whether a start presses the left button.
    void SetClick(bool click) { click_ = click; }

  private:
    void EndGestureInProgress();

    DriverContext* context_;
    std::uint16_t modifiers_;
    bool click_;
    Point current_;
    bool started_ = false;
    bool atPointer_ = false;
};
