/*
 * Keeps one gesture's state and shares the driver-wide gesture slot through the context's mouse
 * service. StartAction takes the turn, posts the start and joins the termination queue. StepTo
 * posts each move. EndAction, PerformTermination or the destructor posts the end and clears the
 * slot.
 */
#include "VNL_MIDI_Drivers/actions/mouse/VNL_Driver_MouseMixin.h"

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "VNL_MIDI_Drivers/services/MouseTurn.h"

VNL_Driver_MouseMixin::VNL_Driver_MouseMixin(DriverContext* context, std::uint16_t modifiers,
                                             bool click)
    : VNL_NeedsTermination(context), context_(context), modifiers_(modifiers), click_(click) {}

VNL_Driver_MouseMixin::~VNL_Driver_MouseMixin() {
    EndGestureInProgress();
}

EventOutput* VNL_Driver_MouseMixin::Events() const {
    return context_ ? &context_->Events() : nullptr;
}

AgentRequests* VNL_Driver_MouseMixin::Agent() const {
    return context_ ? &context_->Agent() : nullptr;
}

bool VNL_Driver_MouseMixin::OkayToStart() const {
    return CurrentlyActiveMouseAction() == nullptr;
}

VNL_Driver_MouseMixin* VNL_Driver_MouseMixin::CurrentlyActiveMouseAction() const {
    return context_ ? context_->Mouse().CurrentlyActiveMouseAction() : nullptr;
}

void VNL_Driver_MouseMixin::SetCurrentlyActiveMouseAction(VNL_Driver_MouseMixin* mixin) {
    if (context_) {
        context_->Mouse().SetCurrentlyActiveMouseAction(mixin);
    }
}

// A press while this gesture is already in progress leaves it in progress,
// so that its release still ends it.
void VNL_Driver_MouseMixin::ExecuteSub(ControlAxis axis, std::int32_t value) {
    if (value != 0) {
        if (OkayToStart()) {
            StartAction(axis, value);
        }
    } else if (started_) {
        EndAction(axis, value);
    }
}

bool VNL_Driver_MouseMixin::StartAction(ControlAxis, std::int32_t) {
    // With no context or no turn, nothing is posted and started_ is unchanged.
    if (!context_ || !context_->Mouse().TakeTurn(this)) {
        return false;
    }
    atPointer_ = StartsAtPointer();
    Point point;
    if (atPointer_) {
        context_->Events().PostMouseStartAtPointer(modifiers_, click_);
    } else if (SetupCursorLocation(point)) {
        context_->Events().PostMouseStartEvent(point, modifiers_, click_);
    } else {
        // Clearing the slot lets OkayToStart succeed for other gestures.
        SetCurrentlyActiveMouseAction(nullptr);
        return false;
    }
    // For a pointer gesture the point is the default, and later steps count from it.
    current_ = point;
    started_ = true;
    SetNeedsTermination(true);
    return true;
}

void VNL_Driver_MouseMixin::EndAction(ControlAxis, std::int32_t) {
    EndGestureInProgress();
    // started_ clears even when the slot was not held, so the next press can start afresh.
    started_ = false;
    SetNeedsTermination(false);
}

void VNL_Driver_MouseMixin::PerformTermination() {
    if (started_) {
        // EndAction ignores its axis and value.
        EndAction(ControlAxis::First, 0);
    }
    VNL_NeedsTermination::PerformTermination();
}

// Only the gesture that holds the slot has anything down to let go of.
void VNL_Driver_MouseMixin::EndGestureInProgress() {
    // A gesture that never started, or has already ended, posts nothing, including from the
    // destructor.
    if (!HoldsGestureSlot()) {
        return;
    }
    if (EventOutput* events = Events()) {
        if (atPointer_) {
            events->PostMouseEndAtPointer(modifiers_, click_);
        } else {
            events->PostMouseEndEvent(current_, modifiers_, click_);
        }
    }
    SetCurrentlyActiveMouseAction(nullptr);
}

void VNL_Driver_MouseMixin::StepTo(Point point) {
    const Point from = current_;
    // The point is kept even without an event output, so later steps stay consistent.
    current_ = point;
    EventOutput* events = Events();
    if (!events) {
        return;
    }
    if (!atPointer_) {
        events->PostMouseContinueEvent(point, modifiers_, click_);
        return;
    }
    // Whole-pixel positions are compared rather than the step itself, so fractional steps add up.
    // For example, with 0.3-pixel steps the pointer moves only once the whole-pixel position
    // changes.
    const Point before = vnl::events::wholePixels(from);
    const Point after = vnl::events::wholePixels(point);
    if (after != before) {
        events->PostMouseContinueBy({after.x - before.x, after.y - before.y}, modifiers_, click_);
    }
}
