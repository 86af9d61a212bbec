/*
 * Holds the behaviour all built-in procedures share. Execute hands each value to the subclass's
 * ExecuteSub before the generic action handling. SetupCursorLocation finds the target point in
 * three steps: the subclass gives a window title, the agent gives that window's position and size,
 * and the calculator gives a point inside it. Activation state lives in the shared
 * BuiltInProcedureState: the first colour-board activation resets the editor paths, and
 * deactivation undoes that once. StartFromPointer and EndAtSavedPointer bracket a gesture, so the
 * pointer returns where it was before.
 */
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverBuiltInProceduralAction.h"

#include <utility>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/BuiltInProcedureState.h"
#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "platform/events/Point.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

constexpr std::uint16_t kNoModifiers = 0;

DriverContext* ContextOf(const VNL_DriverControl* control) {
    return control ? control->Context() : nullptr;
}

// A missing key reads as 0; the stored signed value is cast to unsigned, so a negative number
// becomes a very large procedure number.
std::uint32_t ReadProcedure(const vnl::plist::Dict& dictionary) {
    return static_cast<std::uint32_t>(
        dictionary.int32(vnl::common::VNL_Key_BuiltInCommandProc).value_or(0));
}

}  // namespace

VNL_DriverBuiltInProceduralAction::VNL_DriverBuiltInProceduralAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverAction(dictionary, owningControl),
      VNL_Driver_MouseMixin(ContextOf(owningControl), 0, true),
      procedure_(ReadProcedure(dictionary)) {}

void VNL_DriverBuiltInProceduralAction::Execute(ControlAxis axis, std::int32_t value,
                                                VNL_MIDIMessage* message) {
    // The subclass acts first, then the generic handling sees the same value and message.
    ExecuteSub(axis, value);
    VNL_DriverAction::Execute(axis, value, message);
}

void VNL_DriverBuiltInProceduralAction::Activate() {
    BuiltInProcedureState* procedures = Procedures();
    // Any one of these stops the reset: no shared state, an activation already recorded, no colour
    // board (set only through UseColorBoard), or a number outside 0x200 to 0x2C0.
    if (!procedures || procedures->BuiltInProceduresActivated() || !colorBoard_ ||
        !ProcedureIn(kFirstColorBoardProcedure, kTimecodeFieldProcedure)) {
        return;
    }
    colorBoard_->ResetFCPXPaths();
    procedures->SetBuiltInProceduresActivated(true);
}

void VNL_DriverBuiltInProceduralAction::Deactivate() {
    BuiltInProcedureState* procedures = Procedures();
    AgentRequests* agent = Agent();
    if (procedures && agent) {
        ClassDeactivate(*procedures, *agent);
    }
}

void VNL_DriverBuiltInProceduralAction::ClassDeactivate(BuiltInProcedureState& procedures,
                                                        AgentRequests& agent) {
    // Only a recorded activation sends the stop request, so a second deactivation sends nothing.
    if (procedures.BuiltInProceduresActivated()) {
        procedures.SetBuiltInProceduresActivated(false);
        agent.RequestStopObserving();
    }
}

BuiltInProcedureState* VNL_DriverBuiltInProceduralAction::Procedures() const {
    return Context() ? Context()->Procedures() : nullptr;
}

bool VNL_DriverBuiltInProceduralAction::SetupCursorLocation(Point& point) {
    point = {};
    Point position;
    WindowSize size;
    if (!GetPosAndSizeForTargetWindow(position, size)) {
        return false;
    }
    Point local;
    if (!GetLocalDestCoords(size, local)) {
        // std::exchange returns the old flag and sets it, so the warning appears once per action.
        if (!std::exchange(toldNoPoint_, true)) {
            vnl::log::warning(
                "built-in procedure %u: the layout of a %.0fx%.0f window is not measured, so "
                "it has no point there and does not click",
                procedure_, size.width, size.height);
        }
        return false;
    }
    // A window at (100, 50) with a local point of (30, 20) gives the global point (130, 70).
    point = {position.x + local.x, position.y + local.y};
    return true;
}

bool VNL_DriverBuiltInProceduralAction::GetPosAndSizeForTargetWindow(Point& position,
                                                                     WindowSize& size) {
    std::string name;
    AgentRequests* agent = Agent();
    // Short-circuits: no title is asked for without an agent, and no request is made when the
    // subclass names no window.
    return agent && GetDestinationWindowName(name) &&
           agent->RequestPositionAndSizeForWindowName(name, true, position, size);
}

bool VNL_DriverBuiltInProceduralAction::GetLocalDestCoords(WindowSize size, Point& point) {
    point = {};
    // Without a calculator the local point stays at (0, 0) and the call succeeds, which puts the
    // point on the window's corner.
    return !calculator_ || calculator_->GetPointOfInterestForWindowSize(size, pointIndex_, point);
}

void VNL_DriverBuiltInProceduralAction::UseColorBoard() {
    if (BuiltInProcedureState* procedures = Procedures()) {
        // The board belongs to the shared state; both pointers refer to it, and both stay null
        // when there is no shared state.
        colorBoard_ = &procedures->ColorBoardCalculator();
        calculator_ = colorBoard_;
    }
}

VNL_DriverKeyset* VNL_DriverBuiltInProceduralAction::OwningKeyset() const {
    return owningControl_ ? owningControl_->Keyset() : nullptr;
}

std::uint32_t VNL_DriverBuiltInProceduralAction::FCPXVersion() const {
    const BuiltInProcedureState* procedures = Procedures();
    // Without shared state the version reads as kFCPXOtherVersion.
    return procedures ? procedures->FCPXVersion() : BuiltInProcedureState::kFCPXOtherVersion;
}

double VNL_DriverBuiltInProceduralAction::Now() const {
    return Context() ? Context()->Now() : 0;
}

bool VNL_DriverBuiltInProceduralAction::StartFromPointer(ControlAxis axis, std::int32_t value) {
    AgentRequests* agent = Agent();
    if (!agent) {
        return false;
    }
    Point pointer;
    // Cleared first, so a failed query cannot send the pointer back to a place saved by an earlier
    // gesture.
    savedPointer_.reset();
    if (agent->RequestGlobalMouse(pointer)) {
        savedPointer_ = pointer;
    } else if (!std::exchange(toldNoPointer_, true)) {
        vnl::log::info("built-in procedure %u: the agent does not know where the pointer is "
                       "(a Wayland desktop tells no program), so the pointer stays where the "
                       "procedure leaves it",
                       procedure_);
    }
    if (!VNL_Driver_MouseMixin::StartAction(axis, value)) {
        return false;
    }
    // The gesture goes on from the pixel the press landed on.
    SetCurrentPoint(vnl::events::wholePixels(CurrentPoint()));
    return true;
}

// The button goes up where the gesture has got to, so the application keeps
// the value the drag set; only then does the pointer go back, unpressed and
// without modifiers, so that nothing sees that move as part of the drag.
void VNL_DriverBuiltInProceduralAction::EndAtSavedPointer(ControlAxis axis, std::int32_t value) {
    // Checked before the gesture ends: only an action holding the gesture moves the pointer back.
    const bool returns = HoldsGestureSlot();
    VNL_Driver_MouseMixin::EndAction(axis, value);
    if (returns && savedPointer_) {
        SetCurrentPoint(*savedPointer_);
        if (EventOutput* events = Events()) {
            // Posted as an unpressed move, so no button is held at the restored place.
            events->PostMouseStartEvent(*savedPointer_, kNoModifiers, false);
        }
    }
}

void VNL_DriverBuiltInProceduralAction::ShowPuckText(std::string_view text) const {
    if (VNL_DriverKeyset* keyset = OwningKeyset()) {
        keyset->OverrideDisplayWithText(
            VNL_Driver_FCPX_ColorBoardPointCalculator::kPuckValueDisplay, text);
    }
}
