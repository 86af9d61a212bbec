#pragma once
// Base of the display slots (LCD lines, LCD-button labels, the timecode
// display). A display's action is its display function; it writes only the
// base control keys.

#include "app/model/VNLControl.h"

namespace vnl::app {

class VNLDisplayControl : public VNLControl {
  public:
    // Mode 2 (emulation) takes the layer's emulated function for this slot;
    // every other mode leaves the display without a function.
    void setActionMode(std::int64_t mode) override;

  protected:
    VNLDisplayControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLControl(type, std::move(name), place) {}
    VNLDisplayControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLControl(archive, place) {}

    // A display emulation is not copied: the display keeps its own function.
    bool copiesAction(const VNLAction& action) const override;
    bool keepsOwnActionInPlaceOf(const VNLAction&) const override { return true; }
};

}  // namespace vnl::app
