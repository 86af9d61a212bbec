#pragma once
// A knob's built-in procedure: turning adjusts a control of the editor. By
// number ("Proc"):
//   4-61      Final Cut Pro's colour-correction controls in "Viewer:": the
//             pointer goes to the control (4-10, 14-20, 37, 42, 47, 49, 50
//             at computed points) and each turn scrolls sideways, further
//             for faster turns;
//   257       the "Color:" window's two-position control: pressed, dragged
//             to one position or the other by the turning direction;
//   276-278, 287-289
//             colour-secondaries controls, scrolled the other way;
//   516-519   Final Cut Pro X colour board: puck 4-7 (Shadows, Midtones,
//             Highlights, Global of tab 1 or 2) dragged up and down, its
//             value shown on main display 2.
// The control's rest value ends the gesture and the pointer goes back where
// it was. At most one turn per step interval is acted on (1/20 s, 1/60 s on
// a trackball ring). Other numbers do nothing (logged when made).

#include <array>
#include <cstdint>
#include <string>

#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverBuiltInProceduralAction.h"

class VNL_DriverEncoderBuiltInProceduralAction : public VNL_DriverBuiltInProceduralAction {
  public:
    static constexpr std::uint32_t kActionType = 0x208;
    static constexpr double kStepInterval = 0.05;
    static constexpr double kRingStepInterval = 1.0 / 60;
    // The name of the trackball rings' knobs, before " <digit>".
    static constexpr char kTrackballRingName[] = "Trackball Ring";
    static constexpr std::size_t kMaxStepSpeed = 10;
    // Scroll amount by turning speed (|value| up to 10), knob and ring.
    static const std::array<std::array<std::int32_t, kMaxStepSpeed + 1>, 2>
        kFerruleFCPLevelValueMap;

    VNL_DriverEncoderBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                             VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void ExecuteSub(ControlAxis axis, std::int32_t value) override;
    bool StartAction(ControlAxis axis, std::int32_t value) override;
    void EndAction(ControlAxis axis, std::int32_t value) override;
    bool SetupCursorLocation(Point& point) override;
    bool GetDestinationWindowName(std::string& name) const override;

    static bool IsEncoderProcedure(std::uint32_t procedure);
    bool InGesture() const { return inGesture_; }

  protected:
    // The secondaries controls that scroll the other way (page-bound on the
    // product's unit).
    bool ReversedSecondaries() const { return secondariesDirection_; }

  private:
    void TurnColorBoardPuck(ControlAxis axis, std::int32_t value);
    void TurnTwoPositionControl(std::int32_t value, double now);
    void ScrollControl(std::int32_t value, double now);
    // Shows the dragged puck's value on the keyset's main display 2.
    void ShowPuckValue();

    bool inGesture_ = false;
    double lastStepTime_ = 0;
    bool secondariesDirection_ = false;
    Point startPoint_;
    bool ring_ = false;
};
