/*
 * Runs a button's built-in procedure. The constructor looks the number up in a table of ranges to
 * choose a point calculator and point index. Execute routes each value by number: colour-board tab
 * selection, the timecode field, a Control-key double tap, puck reset through fields from 10.3 on,
 * or otherwise the base gesture. The master timer drives the Control tap through a countdown;
 * NextRunTime parks the client while idle, and PerformTermination releases the key if the tap is
 * cut short. At a puck gesture's end the puck goes back to its default: dragged there before 10.3,
 * set through its fields afterwards.
 */
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverButtonBuiltInProceduralAction.h"

#include <array>
#include <limits>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_Color_SecondariesPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/BuiltInProcedureState.h"
#include "VNL_MIDI_Drivers/services/EventOutput.h"
#include "platform/log/Log.h"

namespace {

using Action = VNL_DriverButtonBuiltInProceduralAction;

// Which point calculator a table row selects; ColorBoard means the shared board rather than a
// fixed calculator.
enum class Calculator { ColorCorrect, Adjusted, WithLimits, Secondaries, ColorBoard };

// Numbers from..to use the calculator at point index (number - indexBase).
struct CalculatorRow {
    std::uint32_t from;
    std::uint32_t to;
    Calculator calculator;
    std::uint32_t indexBase;
};

// Rows are searched in order and the first range holding the number wins. Procedure 40 gives the
// with-limits calculator at index 6, 57 the colour-correct one at index 10, and 525 the board at
// index 5. Numbers in the known ranges but in no row keep no calculator.
constexpr std::array kCalculatorRows{
    CalculatorRow{11, 13, Calculator::ColorCorrect, 8},
    CalculatorRow{21, 23, Calculator::Adjusted, 18},
    CalculatorRow{34, 35, Calculator::WithLimits, 34},
    CalculatorRow{39, 40, Calculator::WithLimits, 34},
    CalculatorRow{44, 45, Calculator::WithLimits, 34},
    CalculatorRow{51, 53, Calculator::WithLimits, 34},
    CalculatorRow{54, 57, Calculator::ColorCorrect, 47},
    CalculatorRow{58, 61, Calculator::Adjusted, 51},
    CalculatorRow{256, 256, Calculator::Secondaries, 256},
    CalculatorRow{258, 265, Calculator::Secondaries, 256},
    CalculatorRow{271, 275, Calculator::Secondaries, 256},
    CalculatorRow{279, 280, Calculator::Secondaries, 256},
    CalculatorRow{284, 284, Calculator::Secondaries, 256},
    CalculatorRow{292, 292, Calculator::Secondaries, 256},
    CalculatorRow{295, 296, Calculator::Secondaries, 256},
    CalculatorRow{520, 531, Calculator::ColorBoard, 520},
    CalculatorRow{0x2C0, 0x2C0, Calculator::ColorBoard, 0},
};

constexpr std::uint32_t kFirstViewerProcedure = 4;
constexpr std::uint32_t kLastViewerProcedure = 61;
constexpr std::uint32_t kFirstColorProcedure = 256;
constexpr std::uint32_t kLastColorProcedure = 297;
constexpr std::uint32_t kFirstTabProcedure = 520;
constexpr std::uint32_t kLastTabProcedure = 522;
constexpr std::uint32_t kFirstPuckProcedure = 523;
constexpr std::uint32_t kLastPuckProcedure = 530;
constexpr std::uint32_t kResetButtonProcedure = 531;
// Not in the table, so this procedure has no calculator.
constexpr std::uint32_t kControlTapProcedure = 0x400;
// A puck procedure's point index less this is the puck (0 to 7).
constexpr std::uint32_t kPuckIndexBase = 3;
// The eight puck procedures form two groups of four; from 10.3 a procedure's puck is its offset
// from 523 modulo 4.
constexpr std::uint32_t kPucksPerTab = 4;

// From 10.3 a puck's place is set through its fields: the edit field of each
// tab and puck, and on tab 0 the angle field with its default angle.
constexpr std::uint32_t kEditFieldTabs = 3;
constexpr std::array<std::array<std::uint32_t, kPucksPerTab>, kEditFieldTabs>
    kColorBoardEditFieldIDs{{{77, 84, 91, 70}, {49, 56, 63, 42}, {21, 28, 35, 9}}};
constexpr std::array<std::uint32_t, kPucksPerTab> kColorBoardAngleFieldIDs{104, 110, 116, 98};
constexpr std::array<std::int32_t, kPucksPerTab> kColorBoardColorPuckX{180, 215, 250, 110};

// The timecode field is clicked this far from the position the agent reports.
constexpr vnl::events::Point kTimecodeFieldClickOffset{40, -4};

// Only the fixed calculators come from here; the colour board comes from the shared state, so that
// case yields null.
const VNL_Driver_PointCalculator* TableCalculator(Calculator calculator) {
    switch (calculator) {
        case Calculator::ColorCorrect:
            return &VNL_Driver_FCP_ColorCorrectPointCalculator::DefaultPointCalculator();
        case Calculator::Adjusted:
            return &VNL_Driver_FCP_ColorCorrectAdjustedPointCalculator::DefaultPointCalculator();
        case Calculator::WithLimits:
            return &VNL_Driver_FCP_ColorCorrectionWLimitsPointCalculator::DefaultPointCalculator();
        case Calculator::Secondaries:
            return &VNL_Driver_Color_SecondariesPointCalculator::DefaultPointCalculator();
        case Calculator::ColorBoard:
            break;
    }
    return nullptr;
}

}  // namespace

// Tab, puck and reset procedures together make up 520 to 531.
bool Action::IsButtonProcedure(std::uint32_t procedure) {
    return (kFirstViewerProcedure <= procedure && procedure <= kLastViewerProcedure) ||
           (kFirstColorProcedure <= procedure && procedure <= kLastColorProcedure) ||
           (kFirstTabProcedure <= procedure && procedure <= kResetButtonProcedure) ||
           procedure == kTimecodeFieldProcedure || procedure == kControlTapProcedure;
}

Action::VNL_DriverButtonBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                                VNL_DriverControl* owningControl)
    : VNL_DriverBuiltInProceduralAction(dictionary, owningControl),
      VNLMasterTimerTriggeredClient(owningControl && owningControl->Context()
                                        ? owningControl->Context()->MasterTimer()
                                        : nullptr,
                                    kTimerInterval) {
    // An unknown number keeps no calculator, and Execute passes its values straight to the generic
    // handling.
    if (!IsButtonProcedure(ProcedureNumber())) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "button built-in procedure %u is not known; the button does nothing",
                        ProcedureNumber());
        return;
    }
    for (const CalculatorRow& row : kCalculatorRows) {
        if (ProcedureIn(row.from, row.to)) {
            SetPointIndex(ProcedureNumber() - row.indexBase);
            if (row.calculator == Calculator::ColorBoard) {
                UseColorBoard();
            } else {
                SetCalculator(TableCalculator(row.calculator));
            }
            return;
        }
    }
}

void Action::Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) {
    const std::uint32_t procedure = ProcedureNumber();
    if (!IsButtonProcedure(procedure)) {
        VNL_DriverAction::Execute(axis, value, message);
        return;
    }
    // Tab, timecode and Control-tap procedures run the generic handling first and then their own
    // step.
    if (ProcedureIn(kFirstTabProcedure, kLastTabProcedure)) {
        VNL_DriverAction::Execute(axis, value, message);
        SelectColorBoardTab(value);
    } else if (procedure == kTimecodeFieldProcedure) {
        VNL_DriverAction::Execute(axis, value, message);
        PressTimecodeField(axis, value);
    } else if (procedure == kControlTapProcedure) {
        VNL_DriverAction::Execute(axis, value, message);
        TapControlKey(value);
    } else if (ProcedureIn(kFirstPuckProcedure, kLastPuckProcedure) &&
               FCPXVersion() >= BuiltInProcedureState::kFCPXVersion10_3) {
        // The fields are set at the release; nothing is dragged.
        VNL_DriverAction::Execute(axis, value, message);
        // Only the release does anything here: it resets the puck's fields through EndAction.
        if (value == 0) {
            EndAction(axis, 0);
        }
    } else {
        VNL_DriverBuiltInProceduralAction::Execute(axis, value, message);
    }
}

void Action::SelectColorBoardTab(std::int32_t value) {
    AgentRequests* agent = Agent();
    // The tab is chosen on the press; the release does nothing.
    if (value == 0 || !agent || !ColorBoard()) {
        return;
    }
    // PointIndex is the tab, 0 to 2 for procedures 520 to 522.
    if (FCPXVersion() >= BuiltInProcedureState::kFCPXVersion10_3) {
        agent->RequestSetValueOfRadioGroupWithID(
            VNL_Driver_FCPX_ColorBoardPointCalculator::kTabRadioGroup, PointIndex());
    } else {
        ColorBoard()->PressAXButton(PointIndex());
    }
}

// Before 10.3 the field is pressed through the agent; from 10.3 it is
// clicked, as a gesture of its own.
void Action::PressTimecodeField(ControlAxis axis, std::int32_t value) {
    if (FCPXVersion() >= BuiltInProcedureState::kFCPXVersion10_3) {
        // From 10.3, each value, press and release alike, goes to the mixin's gesture handling.
        VNL_Driver_MouseMixin::ExecuteSub(axis, value);
    } else if (value != 0 && ColorBoard()) {
        ColorBoard()->PressAXButton(VNL_Driver_FCPX_ColorBoardPointCalculator::kTimecodeField);
    }
}

void Action::TapControlKey(std::int32_t value) {
    if (value == 0 || !Procedures()) {
        return;
    }
    if (EventOutput* events = Events()) {
        events->PostKeystroke(kControlKey, kControlModifier, true);
    }
    // The key-down flag lets PerformTermination release the key if the tap is cut short; the
    // countdown drives the timer ticks.
    controlKeyDown_ = true;
    controlTapCountdown_ = kControlTapTicks;
    SetNeedsTermination(true);
    // Joined on the executor, at the first tap: the stored model is made on
    // a thread of its own, where the timer's client list must not be touched.
    if (!registered_) {
        AddToMasterTimer();
    } else {
        // Already registered: a second tap restarts the countdown and wakes the timer.
        WakeMasterTimer();
    }
}

// An idle tap reports an infinite next run time, so the client asks for no run until the next tap.
double Action::NextRunTime() {
    return controlTapCountdown_ == 0 ? std::numeric_limits<double>::infinity()
                                     : VNLMasterTimerTriggeredClient::NextRunTime();
}

void Action::TimerWorkTask(void*) {
    if (controlTapCountdown_ == 0 || !Procedures()) {
        return;
    }
    // With the countdown starting at kControlTapTicks, the first tick releases Control, the second
    // presses it again, and every later tick posts a release, so the key ends up after a second
    // tap.
    const bool down = controlTapCountdown_ == kControlTapTicks - 1;
    if (EventOutput* events = Events()) {
        events->PostKeystroke(kControlKey, down ? kControlModifier : 0, down);
    }
    controlKeyDown_ = down;
    // At zero the tap is finished and no longer needs termination.
    if (--controlTapCountdown_ == 0) {
        SetNeedsTermination(false);
    }
}

// A tap cut short (the layer changes, the action is replaced) leaves no
// Control key down; the second press does not follow.
void Action::PerformTermination() {
    EventOutput* events = Events();
    if (controlKeyDown_ && events) {
        events->PostKeystroke(kControlKey, 0, false);
    }
    controlKeyDown_ = false;
    // Cleared so that no later tick posts the rest of the tap.
    controlTapCountdown_ = 0;
    VNL_DriverBuiltInProceduralAction::PerformTermination();
}

void Action::EndAction(ControlAxis axis, std::int32_t value) {
    // Every puck procedure returns its puck to its default before the gesture ends.
    if (ProcedureIn(kFirstPuckProcedure, kLastPuckProcedure)) {
        ReturnPuckToDefault();
    }
    VNL_Driver_MouseMixin::EndAction(axis, value);
}

void Action::ReturnPuckToDefault() {
    VNL_Driver_FCPX_ColorBoardPointCalculator* board = ColorBoard();
    AgentRequests* agent = Agent();
    if (!board || !agent) {
        return;
    }
    if (FCPXVersion() < BuiltInProcedureState::kFCPXVersion10_3) {
        // Only a puck this gesture holds down is dragged.
        Point home;
        // Procedure 525 has point index 5, so it drags the board's puck 2 to that puck's default
        // place.
        if (HoldsGestureSlot() &&
            board->GetDefaultCoordinatesForColorPuck(PointIndex() - kPuckIndexBase, home)) {
            SetCurrentPoint(home);
            if (EventOutput* events = Events()) {
                events->PostMouseContinueEvent(home, ModifierBits(), Click());
            }
        }
        return;
    }
    // Procedure 529 gives puck (529 - 523) % 4 = 2; on tab 0 its edit field 91 is set to 0 and its
    // angle field 116 to 250.
    const std::uint32_t puck = (ProcedureNumber() - kFirstPuckProcedure) % kPucksPerTab;
    const std::uint32_t tab = board->CurrentColorBoardMode();
    // Tabs beyond the three with known field IDs are left alone.
    if (tab >= kEditFieldTabs) {
        return;
    }
    agent->SetIntValueAsStringOfElementWithID(kColorBoardEditFieldIDs[tab][puck], 0);
    if (tab == 0) {
        agent->SetIntValueAsStringOfElementWithID(kColorBoardAngleFieldIDs[puck],
                                                  kColorBoardColorPuckX[puck]);
    }
}

bool Action::SetupCursorLocation(Point& point) {
    point = {};
    VNL_Driver_FCPX_ColorBoardPointCalculator* board = ColorBoard();
    if (ProcedureNumber() == kResetButtonProcedure) {
        return board && board->GetCoordinatesForPanelResetButton(point);
    }
    if (ProcedureIn(kFirstPuckProcedure, kLastPuckProcedure)) {
        // Puck procedures 523 to 530 map to board pucks 0 to 7.
        return board && board->GetCoordinatesForColorPuck(PointIndex() - kPuckIndexBase, point);
    }
    if (ProcedureNumber() == kTimecodeFieldProcedure) {
        if (!board || !board->GetCoordinatesForTimecodeField(point)) {
            return false;
        }
        // A field reported at (500, 300) is clicked at (540, 296).
        point = {point.x + kTimecodeFieldClickOffset.x, point.y + kTimecodeFieldClickOffset.y};
        return true;
    }
    return VNL_DriverBuiltInProceduralAction::SetupCursorLocation(point);
}

bool Action::GetDestinationWindowName(std::string& name) const {
    if (ProcedureIn(kFirstViewerProcedure, kLastViewerProcedure)) {
        name = kViewerWindow;
        return true;
    }
    // Colour-secondaries procedures work in the window titled with kColorWindow; the board,
    // timecode and Control procedures name none.
    if (ProcedureIn(kFirstColorProcedure, kLastColorProcedure)) {
        name = kColorWindow;
        return true;
    }
    return false;
}
