#pragma once
// A trackball's built-in procedure: a drag that follows the ball. By number
// ("Proc"):
//   4-61      a colour wheel of Final Cut Pro's colour-correction filters in
//             "Viewer:" (4-6, 14-16 at computed points, the others from the
//             window's corner);
//   512-515   Final Cut Pro X colour board: puck 0-3 of tab 0, kept on the
//             board, its values shown on main display 2.
// Movements add up in the current point; a 1/60 s timer posts the drag when
// the point moved. The trackball's rest value ends the drag and the pointer
// goes back where it was. Other numbers do nothing (logged when made).

#include <array>
#include <cstdint>
#include <string>

#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"

class VNL_Driver4WayBuiltInProceduralAction : public VNL_DriverBuiltInProceduralAction,
                                              public VNLMasterTimerTriggeredClient {
  public:
    static constexpr std::uint32_t kActionType = 0x208;
    static constexpr double kTimerInterval = 1.0 / 60;
    static constexpr std::size_t kMaxSpeed = 63;
    // Pixels per unit of movement by speed (|value| up to 63).
    static const std::array<float, kMaxSpeed + 1> kVNLTrackballValueMap;

    VNL_Driver4WayBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                          VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void ExecuteSub(ControlAxis axis, std::int32_t value) override;
    void TimerWorkTask(void* information) override;
    bool StartAction(ControlAxis axis, std::int32_t value) override;
    void EndAction(ControlAxis axis, std::int32_t value) override;
    bool SetupCursorLocation(Point& point) override;
    bool GetDestinationWindowName(std::string& name) const override;

    static bool Is4WayProcedure(std::uint32_t procedure);

  private:
    void Move(ControlAxis axis, std::int32_t value);
    void ShowPuckValues();
    bool IsColorBoardProcedure() const;

    Point lastPosted_;
};
