/*
 * Plays key sequences for one control: Execute picks a sequence through the subclass's
 * SequenceForAxis, and on a non-zero value StartContext records a VNL_KeySequenceContext and posts
 * its first keystroke. The master timer then asks TimeToExecute and NextRunTime, and TimerWorkTask
 * posts the next keystroke of each due context through TriggerNextKeystroke. A context ends in one
 * of two ways: it runs out without repeat (Terminate), or a zero value or a termination call ends
 * all contexts (TerminateAll). The busy_ flag keeps the timer work and TerminateAll away from
 * contexts_ while an end is under way. UpdateTermination keeps the termination-queue entry in step
 * with whether any context is left.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverKeySequenceAction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

namespace {

// Each helper here turns a null control or a control without a context into null, so an action
// built without a control still constructs.
DriverContext* ContextOf(VNL_DriverControl* control) {
    return control ? control->Context() : nullptr;
}

VNLMasterTimer* TimerOf(VNL_DriverControl* control) {
    DriverContext* context = ContextOf(control);
    return context ? context->MasterTimer() : nullptr;
}

// A missing delay counts as 0, which gives a step of 1 s.
double StoredDelay(const vnl::plist::Dict& dictionary) {
    return dictionary.real(vnl::common::VNL_Key_Delay).value_or(0.0);
}

// Only the low 16 bits of the stored repeat count: 0x10000 reads as 0 and so as no repeat, while 1
// or -1 repeat.
bool StoredRepeat(const vnl::plist::Dict& dictionary) {
    const auto repeat = dictionary.int32(vnl::common::VNL_Key_Repeat);
    return repeat && static_cast<std::int16_t>(*repeat) != 0;
}

}  // namespace

// The step is computed twice, once for the timer base and once for stepInterval_, because bases
// are built before members.
VNL_DriverKeySequenceAction::VNL_DriverKeySequenceAction(const vnl::plist::Dict& dictionary,
                                                         VNL_DriverControl* owningControl)
    : VNL_DriverAction(dictionary, owningControl),
      VNLMasterTimerTriggeredClient(TimerOf(owningControl),
                                    StepIntervalForDelay(StoredDelay(dictionary))),
      VNL_NeedsTermination(ContextOf(owningControl)),
      stepInterval_(StepIntervalForDelay(StoredDelay(dictionary))),
      repeat_(StoredRepeat(dictionary)) {}

// The contexts go without posting anything; the bases leave the master timer
// and the termination queue.
VNL_DriverKeySequenceAction::~VNL_DriverKeySequenceAction() = default;

// Example: delay 10 gives 1 / (2.5 + 1) ≈ 0.286 s; delay 1000 is cut to 476 and gives 1/120 s; NaN
// or -3 become 0 and give 1 s.
double VNL_DriverKeySequenceAction::StepIntervalForDelay(double delay) {
    if (std::isnan(delay) || delay < 0.0) {
        delay = 0.0;
    }
    delay = std::min(delay, kMaxDelay);
    return 1.0 / (delay / 4.0 + 1.0);
}

VNL_DriverKeySequenceAction::KeySequence VNL_DriverKeySequenceAction::UnarchiveKeySequence(
    const vnl::plist::Array* keystrokes) {
    KeySequence sequence;
    if (!keystrokes) {
        return sequence;
    }
    // Order is kept, so an array of three entries whose middle one has no key code gives a
    // two-keystroke sequence of the first and third.
    for (const vnl::plist::Value& entry : *keystrokes) {
        const vnl::plist::Dict* keystroke = entry.dict();
        if (!keystroke) {
            continue;
        }
        if (auto element = VNL_DriverKeystrokeElement::FromArchive(*keystroke)) {
            sequence.push_back(*element);
        }
    }
    return sequence;
}

void VNL_DriverKeySequenceAction::Execute(ControlAxis axis, std::int32_t value,
                                          VNL_MIDIMessage* message) {
    const KeySequence* sequence = SequenceForAxis(axis, value);
    // A zero value ends contexts only when the event selects a non-empty sequence; otherwise
    // nothing changes here before the base Execute runs.
    if (sequence && !sequence->empty()) {
        if (value != 0) {
            StartContext(*sequence);
        } else {
            TerminateAll();
        }
    }
    VNL_DriverAction::Execute(axis, value, message);
}

void VNL_DriverKeySequenceAction::StartContext(const KeySequence& sequence) {
    // The limit is checked before anything is posted, so a dropped event leaves the running
    // contexts and the timer as they were.
    if (contexts_.size() >= kMaxContexts) {
        ++dropped_;
        // One report for every key-sequence action: one each would cost each
        // control of a large model its memory.
        static vnl::log::DropReport drops(LOG_ERR, "key sequences", "sequence(s)");
        drops.add(1, std::to_string(contexts_.size()) + " sequences already play for one control");
        return;
    }
    // Joins the master timer with its first sequence, on the executor: the
    // stored model is built on a thread of its own, where it must not.
    if (!registered_) {
        AddToMasterTimer();
    }
    // The context points at a sequence the action holds; its last step time is now, so the next
    // step falls one step interval after this first keystroke.
    contexts_.push_back(
        std::make_unique<VNL_KeySequenceContext>(VNL_KeySequenceContext{&sequence, 0, Now()}));
    // The first step never ends its context (a longer sequence moves to index 1, a held key
    // returns, a repeated single key wraps to 0), so back() is still the new context.
    UpdateTermination();
    TriggerNextKeystroke(*contexts_.back());
    WakeMasterTimer();
}

void VNL_DriverKeySequenceAction::TriggerNextKeystroke(VNL_KeySequenceContext& context) {
    const KeySequence& sequence = *context.sequence;
    // nextIndex stays below the sequence size, because reaching the end either resets it to 0 or
    // removes the context.
    const VNL_DriverKeystrokeElement& keystroke = sequence[context.nextIndex];
    PostKey(keystroke, true);
    if (HoldsKey(context)) {
        return;
    }
    PostKey(keystroke, false);
    // Example with three keystrokes: steps post indices 0, 1 and 2; after index 2 the index
    // reaches 3, so a repeat starts over at 0 and otherwise the context is removed.
    if (++context.nextIndex < sequence.size()) {
        return;
    }
    if (repeat_) {
        context.nextIndex = 0;
    } else {
        // Terminate destroys the context, so nothing after this may touch it.
        Terminate(context);
    }
}

bool VNL_DriverKeySequenceAction::TimeToExecute() {
    // No run is reported while an end is in progress or while nothing plays.
    if (busy_ || contexts_.empty()) {
        return false;
    }
    const double now = Now();
    return std::any_of(contexts_.begin(), contexts_.end(),
                       [&](const auto& context) { return IsDue(*context, now); });
}

double VNL_DriverKeySequenceAction::NextRunTime() {
    double next = std::numeric_limits<double>::infinity();
    for (const auto& context : contexts_) {
        // Held single keys are skipped, so with only a held key the result stays infinity and no
        // run is asked for; contexts stepped at 10.0 and 10.4 with a 0.5 s step give 10.5.
        if (!HoldsKey(*context)) {
            next = std::min(next, context->lastStepTime + stepInterval_);
        }
    }
    return next;
}

void VNL_DriverKeySequenceAction::TimerWorkTask(void*) {
    // A pass that comes while an end is in progress does nothing.
    if (busy_) {
        return;
    }
    const double now = Now();
    // A step may end its own context (a sequence played to its end), so the
    // walk goes by position and looks again at what is there afterwards.
    for (std::size_t i = 0; i < contexts_.size();) {
        VNL_KeySequenceContext* context = contexts_[i].get();
        // Held keys never step; a due context gets one keystroke per pass however late the pass
        // is, and it is stamped with this pass's now, not its due time.
        if (HoldsKey(*context) || !IsDue(*context, now)) {
            ++i;
            continue;
        }
        TriggerNextKeystroke(*context);
        // If the step ended the context, the next one has moved into position i and is checked
        // without advancing.
        if (i < contexts_.size() && contexts_[i].get() == context) {
            context->lastStepTime = now;
            ++i;
        }
    }
}

void VNL_DriverKeySequenceAction::Terminate(VNL_KeySequenceContext& context) {
    // busy_ is restored rather than cleared, so a call made while it was already set leaves it
    // set.
    const bool wasBusy = std::exchange(busy_, true);
    const auto found = std::find_if(contexts_.begin(), contexts_.end(),
                                    [&](const auto& held) { return held.get() == &context; });
    // A context not in the list is ignored; after the erase the caller's reference is no longer
    // valid.
    if (found != contexts_.end()) {
        contexts_.erase(found);
    }
    busy_ = wasBusy;
    UpdateTermination();
}

void VNL_DriverKeySequenceAction::TerminateAll() {
    // A call while busy_ is set does nothing.
    if (busy_) {
        return;
    }
    busy_ = true;
    for (const auto& context : contexts_) {
        // Only single-keystroke contexts get a key up; a longer sequence has already released each
        // key it posted.
        if (context->sequence->size() == 1) {
            PostKey(context->sequence->front(), false);
        }
    }
    // Clearing destroys every context; only then is busy_ dropped and the termination entry
    // withdrawn.
    contexts_.clear();
    busy_ = false;
    UpdateTermination();
}

void VNL_DriverKeySequenceAction::PerformTermination() {
    // The contexts are ended before the base's own termination handling runs.
    TerminateAll();
    VNL_NeedsTermination::PerformTermination();
}

// Without a driver context the clock reads 0.0.
double VNL_DriverKeySequenceAction::Now() const {
    DriverContext* context = ContextOf(owningControl_);
    return context ? context->Now() : 0.0;
}

void VNL_DriverKeySequenceAction::PostKey(const VNL_DriverKeystrokeElement& keystroke, bool down) {
    // Without a context the keystroke is not posted, but the sequence still advances.
    DriverContext* context = ContextOf(owningControl_);
    if (context) {
        context->Events().PostKeystroke(keystroke.KeyCode(), keystroke.ModifierFlags(), down);
    }
}

// A single keystroke without repeat stays down until the context ends.
bool VNL_DriverKeySequenceAction::HoldsKey(const VNL_KeySequenceContext& context) const {
    return context.sequence->size() == 1 && !repeat_;
}

bool VNL_DriverKeySequenceAction::IsDue(const VNL_KeySequenceContext& context, double now) const {
    // Example: a last step at 2.0 with a 0.25 s step is due from 2.25 on.
    return now >= context.lastStepTime + stepInterval_;
}

void VNL_DriverKeySequenceAction::UpdateTermination() {
    // The action stays queued for termination exactly while any context exists.
    SetNeedsTermination(!contexts_.empty());
}
