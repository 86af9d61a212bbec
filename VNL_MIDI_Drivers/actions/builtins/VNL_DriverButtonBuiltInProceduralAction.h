#pragma once
// A button's built-in procedure. By number ("Proc"):
//   4-61      click in Final Cut Pro's "Viewer:" window, at a colour-correction
//             point for 11-13, 21-23, 34, 35, 39, 40, 44, 45 and 51-61, at the
//             window's corner for the others;
//   256-297   click in the "Color:" window (colour secondaries);
//   520-522   Final Cut Pro X colour board: show tab 0, 1 or 2;
//   523-530   put puck 0-3 of tab 0 (523-526) or of tab 1 or 2 (527-530)
//             back to its default place: pressed on the puck, dragged home
//             on release (10.3: the puck's fields are set instead);
//   531       click the colour board's reset button;
//   0x2C0     the editor's timecode field (pressed, or clicked from 10.3);
//   0x400     Control pressed twice.
// Other numbers do nothing (logged when the action is made).

#include <cstdint>
#include <string>

#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"

class VNL_DriverButtonBuiltInProceduralAction : public VNL_DriverBuiltInProceduralAction,
                                                public VNLMasterTimerTriggeredClient {
  public:
    static constexpr std::uint32_t kActionType = 0x108;
    static constexpr double kTimerInterval = 1.0 / 30;
    // The Control key (stored key code) and the driver's Control modifier bit.
    static constexpr std::uint16_t kControlKey = 0x3B;
    static constexpr std::uint16_t kControlModifier = 0x1000;
    // Timer ticks of a Control double press after its first key-down.
    static constexpr std::uint32_t kControlTapTicks = 3;

    VNL_DriverButtonBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                            VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    void EndAction(ControlAxis axis, std::int32_t value) override;
    bool SetupCursorLocation(Point& point) override;
    bool GetDestinationWindowName(std::string& name) const override;
    void TimerWorkTask(void* information) override;
    // Only a control-key tap in progress needs the timer.
    double NextRunTime() override;
    void PerformTermination() override;

    // Whether the driver carries out the number on a button.
    static bool IsButtonProcedure(std::uint32_t procedure);

  private:
    void SelectColorBoardTab(std::int32_t value);
    void PressTimecodeField(ControlAxis axis, std::int32_t value);
    void TapControlKey(std::int32_t value);
    // At the release of a puck procedure: the puck goes back to its default
    // place (dragged there, or its fields set from 10.3).
    void ReturnPuckToDefault();

    std::uint32_t controlTapCountdown_ = 0;
    bool controlKeyDown_ = false;
};
