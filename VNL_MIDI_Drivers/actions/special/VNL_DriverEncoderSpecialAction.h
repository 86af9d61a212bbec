#pragma once
// An encoder's special action. Mode "Trackball Sensitivity" turns the keyset's
// trackball sensitivity (0 to 100) up and down, showing it on a main display
// while it changes; the other modes are the base's. Slow turns still move it:
// the fractions of a turn's steps add up until the turn ends.

#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"

class VNL_DriverEncoderSpecialAction final : public VNL_DriverSpecialAction {
  public:
    static constexpr float kLargestStep = 4.0f;
    static constexpr float kMinimumSensitivity = 0.0f;
    static constexpr float kMaximumSensitivity = 100.0f;

    VNL_DriverEncoderSpecialAction(const vnl::plist::Dict& dictionary,
                                   VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return 0x205; }
    bool ExecuteMode(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    // One step of a turn: the delta over the control's divisor, at most
    // kLargestStep either way.
    void SetTrackballSensitivity(std::int32_t delta);

    std::uint32_t DisplayIndex() const { return displayIndex_; }
    float Divisor() const { return divisor_; }

  private:
    float working_ = 0.0f;
    bool adjusting_ = false;
    std::uint32_t displayIndex_;
    float divisor_;
};
