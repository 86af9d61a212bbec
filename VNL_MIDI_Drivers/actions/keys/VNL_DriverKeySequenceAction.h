#pragma once
// The engine every key-sequence action shares. A non-zero event starts a
// context that posts the sequence's first keystroke at once; the master timer
// posts one further keystroke per step while the control is held; a zero
// event ends every context. A sequence of one keystroke without repeat holds
// its key down until the release.
//
// Step: 1 / ("VNLDelay" / 4 + 1) seconds. Delay 0 gives 1 s, 4 gives 0.5 s,
// 36 gives 0.1 s. A delay that is negative or not a number counts as 0, one
// above kMaxDelay (a step shorter than a master-timer period, which could not
// step any faster) as kMaxDelay.
//
// While a context runs the action sits in the driver context's termination
// queue, so that a keyset or layer switch, or a change of the application in
// front, releases a held key and stops every sequence in progress.
//
// Contexts are bounded: an event that would start more than kMaxContexts
// (an encoder turned a long way without a closing zero) is dropped, counted
// and logged.

#include <cstdint>
#include <memory>
#include <vector>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverKeystrokeElement.h"
#include "VNL_MIDI_Drivers/actions/keys/VNL_KeySequenceContext.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"
#include "VNL_MIDI_Drivers/core/base/context/VNL_NeedsTermination.h"
#include "platform/plist/Value.h"

class VNL_DriverKeySequenceAction : public VNL_DriverAction,
                                    public VNLMasterTimerTriggeredClient,
                                    public VNL_NeedsTermination {
  public:
    using KeySequence = std::vector<VNL_DriverKeystrokeElement>;

    static constexpr double kMaxDelay = 476.0;  // a step of 1/120 s
    static constexpr std::size_t kMaxContexts = 64;

    // Reads "VNLDelay" and "VNLRpt"; subclasses read their sequences.
    VNL_DriverKeySequenceAction(const vnl::plist::Dict& dictionary,
                                VNL_DriverControl* owningControl);
    ~VNL_DriverKeySequenceAction() override;

    // The step for a stored delay (see above).
    static double StepIntervalForDelay(double delay);
    // The keystrokes of an array of keystroke dictionaries, in order; entries
    // that are no keystroke (no dictionary, no readable key code) are skipped.
    static KeySequence UnarchiveKeySequence(const vnl::plist::Array* keystrokes);

    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    bool TimeToExecute() override;
    // The next step of a playing sequence; a held single key has none.
    double NextRunTime() override;
    void TimerWorkTask(void* information) override;
    // One step of the context: the keystroke at its next index.
    virtual void TriggerNextKeystroke(VNL_KeySequenceContext& context);
    // Ends every context; a held single key gets its key up.
    virtual void TerminateAll();
    // Ends one context without posting anything.
    virtual void Terminate(VNL_KeySequenceContext& context);
    // The sequence an event selects, or none.
    virtual const KeySequence* SequenceForAxis(ControlAxis axis, std::int32_t value) = 0;
    // A keyset or layer switch, or a new application in front.
    void PerformTermination() override;

    double StepInterval() const { return stepInterval_; }
    bool Repeats() const { return repeat_; }
    std::size_t ContextCount() const { return contexts_.size(); }
    std::uint64_t DroppedEvents() const { return dropped_; }

  protected:
    // Starts a context for the sequence and plays its first step.
    void StartContext(const KeySequence& sequence);
    double Now() const;

  private:
    void PostKey(const VNL_DriverKeystrokeElement& keystroke, bool down);
    bool HoldsKey(const VNL_KeySequenceContext& context) const;
    bool IsDue(const VNL_KeySequenceContext& context, double now) const;
    void UpdateTermination();

    double stepInterval_;
    bool repeat_;
    std::vector<std::unique_ptr<VNL_KeySequenceContext>> contexts_;
    bool busy_ = false;
    std::uint64_t dropped_ = 0;
};
