#pragma once
// A control that plays one control of the emulated host surface while the
// keyset's emulation mode is on: the emulated group and the control in it.

#include "app/model/VNLAction.h"
#include "app/model/VNLActionTypes.h"

namespace vnl::app {

// What a layer's emulation table says about one control.
struct VNLEmulatedControl {
    std::int64_t group = 0;
    std::int64_t control = 0;
    bool namedControl = false;
    bool onlyControlInGroup = false;
};

class VNLEmulationAction : public VNLAction {
  public:
    void writeTo(plist::Dict& dict) const override;

    std::int64_t emulatedGroup() const { return emulatedGroup_; }
    void setEmulatedGroup(std::int64_t group) { emulatedGroup_ = group; }
    std::int64_t emulatedControl() const { return emulatedControl_; }
    void setEmulatedControl(std::int64_t control) { emulatedControl_ = control; }
    bool displayControlAsName() const { return displayControlAsName_; }
    void setDisplayControlAsName(bool named) { displayControlAsName_ = named; }
    bool onlyControlInGroup() const { return onlyControlInGroup_; }
    void setOnlyControlInGroup(bool only) { onlyControlInGroup_ = only; }

  protected:
    VNLEmulationAction() = default;
    VNLEmulationAction(VNLControl* control, const VNLEmulatedControl& emulated);
    VNLEmulationAction(const VNLArchiveReader& archive, VNLControl* control);

    // "Emulation- <group>" or, unless the group has one control,
    // "Emulation- <group>: <control number from 1>".
    std::string describeByNumber(std::string_view groupName) const;

  private:
    bool displayControlAsName_ = false;
    bool onlyControlInGroup_ = false;
    std::int64_t emulatedGroup_ = 0;
    std::int64_t emulatedControl_ = 0;
};

}  // namespace vnl::app
