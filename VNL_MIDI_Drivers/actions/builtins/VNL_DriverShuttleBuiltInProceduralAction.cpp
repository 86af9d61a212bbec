/*
 * Drives a shuttle ring in one of three modes, chosen when the action is made from the owning
 * keyset. In the Final Cut Pro X or Avid mode, reverse, forward or stop keys are tapped on each
 * change of speed step. In the Pro Tools mode, keypad keys for the current speed row are held
 * down. Otherwise the action presses on a window's slider and drags it sideways one step at a
 * time. The drag uses lastValue_, pendingStep_ and lastRun_ together with the master timer, so
 * steps that arrive too fast are applied by the timer later. active_ marks a running drag or held
 * keys, and PerformTermination and the destructor let go of both.
 */
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverShuttleBuiltInProceduralAction.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_JogShuttle_PointCalculator.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "platform/workspace/AppIdentity.h"

using Action = VNL_DriverShuttleBuiltInProceduralAction;
using Target = vnl::common::VNL_Driver_TargetWindowInfo;

namespace {

// The slider's point of the Canvas, Timeline and Viewer windows, and of Log.
constexpr std::uint32_t kSliderPoint = 1;
// GetLocalDestCoords uses this point when the matched window's name is "Log".
constexpr std::uint32_t kLogSliderPoint = 3;
constexpr char kLogWindow[] = "Log";
// The keypad rows of a ring at rest.
constexpr std::uint32_t kShuttleRestIndex = 4;
constexpr std::uint32_t kJogRestIndex = 1;
// Pixels the slider moves per speed step, and the nudge that makes every
// move reach the next step.
constexpr float kPixelsPerStep = 10;
// Added away from the start on every move, so that 2 steps becomes 20.2 pixels rather than exactly
// 20.
constexpr float kStepNudge = 0.2f;

// Keypad keys (stored key codes).
constexpr std::uint16_t kKeypad1 = 0x53;
constexpr std::uint16_t kKeypad2 = 0x54;
constexpr std::uint16_t kKeypad3 = 0x55;
constexpr std::uint16_t kKeypad4 = 0x56;
constexpr std::uint16_t kKeypad6 = 0x58;
constexpr std::uint16_t kKeypad7 = 0x59;
constexpr std::uint16_t kKeypad9 = 0x5C;

// Lower bounds of the ring values of the shuttle's rows 0 to 3 and 5 to 8.
constexpr std::int32_t kFastest = 14;
constexpr std::int32_t kFaster = 9;
// Used as thresholds on |value|: 14 or more is four rows from rest, 9 or more is three, 5 or more
// is two, and anything smaller is one.
constexpr std::int32_t kFast = 5;

// With no control there is no context, and the timer client is given a null master timer.
DriverContext* ContextOf(const VNL_DriverControl* control) {
    return control ? control->Context() : nullptr;
}

Target MakeTarget(const char* name, const char* alternative, double x, double y,
                  std::uint8_t anchor, bool hasAlternative) {
    Target target;
    target.name = name;
    target.alternativeName = alternative;
    target.x = x;
    target.y = y;
    target.anchor = anchor;
    target.hasAlternative = hasAlternative;
    return target;
}

}  // namespace

// A match on "Timeline" reports the Canvas window, whose slider it is.
const std::array<Target, 4> Action::kFcpShuttleTargets{
    MakeTarget("Canvas", "Canvas", 0, 43, Target::kAnchorRight, false),
    MakeTarget("Timeline", "Canvas", 0, 43, Target::kAnchorRight, true),
    MakeTarget("Viewer:", "Viewer:", 0, 43, Target::kAnchorLeft, false),
    MakeTarget("Log", "Log", 400, 70, Target::kAnchorLeft, false),
};

// Maps the clamped ring magnitude, 0 to 12, to a speed step. For example, 3 maps to 2, 7 to 4 and
// 10 to 5.
const std::array<std::int32_t, Action::kMaxRingValue + 1> Action::kValMap{0, 1, 1, 2, 2, 3, 3,
                                                                          4, 4, 4, 5, 5, 5};

// Indexed by value + kMaxRingValue, covering -12 to 12. Value 0 maps to 0, ±1 to ±1, and ±12 to
// ±5.
const std::array<std::int32_t, 2 * Action::kMaxRingValue + 1> Action::kSValueToIndex{
    -5, -4, -4, -3, -3, -3, -2, -2, -2, -1, -1, -1, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5};

// Rows 0-3 are for positive values, getting faster towards row 0. Row 4 is rest and presses
// nothing. Rows 5-8 are for negative values. Rows 3 and 5 hold two keys together.
const std::array<Action::SPTKeyVal, 9> Action::kProToolsShuttleKeys{{
    {1, {kKeypad9, 0}},
    {1, {kKeypad6, 0}},
    {1, {kKeypad3, 0}},
    {2, {kKeypad2, kKeypad3}},
    {0, {0, 0}},
    {2, {kKeypad1, kKeypad2}},
    {1, {kKeypad1, 0}},
    {1, {kKeypad4, 0}},
    {1, {kKeypad7, 0}},
}};

const std::array<Action::SPTKeyVal, 3> Action::kProToolsJogKeys{{
    {1, {kKeypad2, 0}},
    {0, {0, 0}},
    {1, {kKeypad1, 0}},
}};

// The Final Cut Pro X or Avid test is made first, and proTools_ is set only when it fails. Without
// a keyset, neither flag is assigned here.
Action::VNL_DriverShuttleBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                                 VNL_DriverControl* owningControl)
    : VNL_DriverBuiltInProceduralAction(dictionary, owningControl),
      VNLMasterTimerTriggeredClient(
          ContextOf(owningControl) ? ContextOf(owningControl)->MasterTimer() : nullptr,
          kTimerInterval),
      targets_(kFcpShuttleTargets),
      lastKeypadIndex_(kShuttleRestIndex) {
    SetPointIndex(kSliderPoint);
    SetCalculator(&VNL_Driver_FCP_JogShuttle_PointCalculator::DefaultPointCalculator());
    if (const VNL_DriverKeyset* keyset = OwningKeyset()) {
        const std::uint32_t signature = keyset->Signature();
        fcpxOrAvid_ = (signature == vnl::workspace::kNoSignature &&
                       keyset->BundleID() == VNL_DriverKeyset::kFinalCutProXBundleID) ||
                      signature == kAvidSignature;
        proTools_ = !fcpxOrAvid_ &&
                    (signature == kProToolsSignature || keyset->BundleID() == kProToolsBundleID);
    }
}

// Lets go of any keypad keys still held so none stay down after the action is gone.
Action::~VNL_DriverShuttleBuiltInProceduralAction() {
    ReleaseProToolsKeys();
}

void Action::Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage*) {
    if (fcpxOrAvid_) {
        ExecuteFCPXorAvidSub(value);
    } else if (proTools_) {
        ExecuteProToolsJogSub(value);
    } else {
        ExecuteSub(axis, value);
    }
}

// Outwards presses J or L once per new speed step; any move back towards the
// centre presses K.
void Action::ExecuteFCPXorAvidSub(std::int32_t value) {
    const auto magnitude = static_cast<std::size_t>(
        std::min<std::int64_t>(std::abs(static_cast<std::int64_t>(value)), kMaxRingValue));
    // Value 3 gives step 2. From lastValue_ 0 that is an outward move, so the forward key is sent.
    // A later value of 1 gives step 1, which is a move back, so the stop key is sent.
    const std::int32_t step = value < 0 ? -kValMap[magnitude] : kValMap[magnitude];
    const std::int32_t current = lastValue_;
    if (step == current) {
        return;
    }
    lastValue_ = step;
    if (step != 0 && value < 0 && step < current) {
        SendKey(kPlayReverseKey);
    } else if (step != 0 && value >= 0 && step > current) {
        SendKey(kPlayForwardKey);
    } else {
        SendKey(kStopPlayKey);
    }
}

// Each key is sent as a press followed by a release.
void Action::SendKey(std::uint16_t key) {
    if (EventOutput* events = Events()) {
        events->PostKeystroke(key, 0, true);
        events->PostKeystroke(key, 0, false);
    }
}

std::uint32_t Action::KeypadIndex(std::int32_t value) const {
    if (ProcedureNumber() == kProToolsJog) {
        // Jog: positive values use row 0, zero uses row 1 and negative values use row 2.
        return value > 0 ? 0 : value == 0 ? kJogRestIndex : 2;
    }
    if (ProcedureNumber() != kProToolsShuttle || value == 0) {
        return kShuttleRestIndex;
    }
    const std::int32_t magnitude = std::abs(value);
    const std::uint32_t fromRest = magnitude >= kFastest  ? 4
                                   : magnitude >= kFaster ? 3
                                   : magnitude >= kFast   ? 2
                                                          : 1;
    // Value +10 is three rows from rest, giving row 1 (keypad 6). Value -16 is four rows, giving
    // row 8 (keypad 7).
    return value > 0 ? kShuttleRestIndex - fromRest : kShuttleRestIndex + fromRest;
}

Action::SPTKeyVal Action::JogValueToKeyCode(std::uint32_t index) const {
    if (ProcedureNumber() == kProToolsShuttle && index < kProToolsShuttleKeys.size()) {
        return kProToolsShuttleKeys[index];
    }
    if (ProcedureNumber() == kProToolsJog && index < kProToolsJogKeys.size()) {
        return kProToolsJogKeys[index];
    }
    // Other procedure numbers and out-of-range rows get a value-initialized SPTKeyVal.
    return {};
}

void Action::PostKeys(const SPTKeyVal& keys, bool down) {
    EventOutput* events = Events();
    for (std::uint32_t i = 0; events && i < keys.count; ++i) {
        events->PostKeystroke(keys.keys[i], 0, down);
    }
}

void Action::ExecuteProToolsJogSub(std::int32_t value) {
    const std::uint32_t index = KeypadIndex(value);
    // The held keys are looked up before lastKeypadIndex_ changes, so the right ones are released.
    const SPTKeyVal held = JogValueToKeyCode(lastKeypadIndex_);
    if (value == 0) {
        if (active_) {
            ReleaseProToolsKeys();
        }
        return;
    }
    // Staying in the same row while keys are held sends nothing; the keys stay down.
    if (active_ && index == lastKeypadIndex_) {
        return;
    }
    PostKeys(held, false);
    PostKeys(JogValueToKeyCode(index), true);
    lastKeypadIndex_ = index;
    active_ = true;
    // This makes PerformTermination release the keys if the action is stopped while they are held.
    SetNeedsTermination(true);
}

void Action::ReleaseProToolsKeys() {
    if (!proTools_ || !active_) {
        return;
    }
    PostKeys(JogValueToKeyCode(lastKeypadIndex_), false);
    // Resets to the rest row for the procedure: 1 for jog, 4 otherwise.
    lastKeypadIndex_ = KeypadIndex(0);
    active_ = false;
    SetNeedsTermination(false);
}

void Action::ExecuteSub(ControlAxis axis, std::int32_t value) {
    const std::int32_t clamped = std::clamp(value, -kMaxRingValue, kMaxRingValue);
    const std::int32_t step = kSValueToIndex[static_cast<std::size_t>(clamped + kMaxRingValue)];
    const double now = Now();
    if (step == 0) {
        // Back at the centre: a drag that started ends, even before its
        // first move.
        if (active_) {
            EndSlider();
        }
        return;
    }
    // Changes within one timer interval of the last move are only stored in pendingStep_. The
    // timer applies the latest one.
    if (active_ && step != lastValue_ && now - lastRun_ < kTimerInterval) {
        pendingStep_ = step;
        return;
    }
    pendingStep_ = 0;
    lastRun_ = now;
    if (active_) {
        if (step != lastValue_) {
            ContinueAction(axis, step);
            lastValue_ = step;
        }
    } else if (OkayToStart()) {
        // The start press moves nothing yet. lastValue_ is still 0, and the first step is left in
        // pendingStep_ for the next timer tick.
        active_ = StartAction(axis, 0);
        if (active_) {
            pendingStep_ = step;
            AddToMasterTimer();
        }
    }
}

void Action::EndSlider() {
    lastValue_ = 0;
    pendingStep_ = 0;
    // Taken off the timer before the pointer is restored, so no tick moves a slider that has been
    // let go.
    RemoveFromMasterTimer();
    active_ = false;
    EndAction(ControlAxis::First, 0);
}

void Action::TimerWorkTask(void*) {
    // Nothing is done when there is no pending step or it has already been applied.
    if (pendingStep_ == 0 || pendingStep_ == lastValue_) {
        return;
    }
    ContinueAction(ControlAxis::First, pendingStep_);
    lastRun_ = Now();
    lastValue_ = pendingStep_;
}

void Action::ContinueAction(ControlAxis, std::int32_t step) {
    const auto steps = static_cast<float>(step - lastValue_);
    // The move is relative to the last applied step. Going from 0 to 2 moves +20.2 pixels, and
    // going from 2 to -1 moves -30.2.
    const float distance = step >= lastValue_ ? steps * kPixelsPerStep + kStepNudge
                                              : steps * kPixelsPerStep - kStepNudge;
    Point point = CurrentPoint();
    point.x += distance;
    SetCurrentPoint(point);
    if (EventOutput* events = Events()) {
        events->PostMouseContinueEvent(point, ModifierBits(), Click());
    }
}

bool Action::StartAction(ControlAxis axis, std::int32_t value) {
    return StartFromPointer(axis, value);
}

void Action::EndAction(ControlAxis axis, std::int32_t value) {
    EndAtSavedPointer(axis, value);
}

void Action::PerformTermination() {
    ReleaseProToolsKeys();
    if (active_) {
        EndSlider();
    }
    // Keys and the drag are released first, then the base class finishes its own termination.
    VNL_DriverBuiltInProceduralAction::PerformTermination();
}

// No window name is given. The window is found through targets_ in GetPosAndSizeForTargetWindow
// instead.
bool Action::GetDestinationWindowName(std::string&) const {
    return false;
}

bool Action::GetPosAndSizeForTargetWindow(Point& position, WindowSize& size) {
    AgentRequests* agent = Agent();
    std::uint32_t index = 0;
    if (!agent ||
        !agent->RequestPositionAndSizeForTargetWindow(targets_.Targets(), index, position, size)) {
        return false;
    }
    // The matched target is remembered for GetLocalDestCoords. An index that targets_ can't
    // resolve counts as a failure.
    matchedTarget_ = targets_.TargetAt(index);
    return matchedTarget_ != nullptr;
}

bool Action::GetLocalDestCoords(WindowSize size, Point& point) {
    point = {};
    if (!matchedTarget_) {
        return false;
    }
    // Without a calculator, the window's origin is used.
    if (!Calculator()) {
        return true;
    }
    const std::uint32_t index = matchedTarget_->name == kLogWindow ? kLogSliderPoint : PointIndex();
    Point fromEdge;
    if (!Calculator()->GetPointOfInterestForWindowSize(size, index, fromEdge)) {
        return false;
    }
    // Measured from the window's bottom edge: a 500-pixel-high Canvas gives y 457. For
    // right-anchored targets, x is counted back from the right edge.
    point.y = size.height - matchedTarget_->y;
    point.x = matchedTarget_->anchor == Target::kAnchorLeft ? fromEdge.x : size.width - fromEdge.x;
    return true;
}
