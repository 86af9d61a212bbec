#pragma once
// A button lit in one of the 64 colours of the shared palette when on and in
// another when off; the 24-channel unit's LCD buttons may belong to one of the
// layer's button groups.

#include "app/model/VNLButtonControl.h"

namespace vnl::app {

class VNLMultiColorButtonControl : public VNLButtonControl {
  public:
    static constexpr std::int64_t kNoGroup = -1;

    VNLMultiColorButtonControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLButtonControl(type, std::move(name), place) {}
    VNLMultiColorButtonControl(const VNLArchiveReader& archive, const VNLControlPlace& place);

    // The colours are copied, the group membership is not.
    bool copyFromWithoutEmulation(const VNLControl& other) override;
    void writeTo(plist::Dict& dict) const override;
    // Takes over user name, action, latch and both colours (the 24-channel
    // unit copies buttons between banks this way).
    void copyMultiColorButton(const VNLMultiColorButtonControl& other);

    std::int64_t onColor() const { return onColor_; }
    void setOnColor(std::int64_t color) { onColor_ = color; }
    std::int64_t offColor() const { return offColor_; }
    void setOffColor(std::int64_t color) { offColor_ = color; }
    // Index of the layer's 24-channel unit button group; kNoGroup for none.
    std::int64_t memberOfGroup() const { return memberOfGroup_; }
    void setMemberOfGroup(std::int64_t group) { memberOfGroup_ = group; }

  private:
    std::int64_t onColor_ = 7;
    std::int64_t offColor_ = 7;
    std::int64_t memberOfGroup_ = kNoGroup;
};

}  // namespace vnl::app
