#pragma once
// The label display of an LCD button.

#include "app/model/VNLDisplayControl.h"

namespace vnl::app {

class VNLLCDButtonDisplayControl final : public VNLDisplayControl {
  public:
    VNLLCDButtonDisplayControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLDisplayControl(type, std::move(name), place) {}
    VNLLCDButtonDisplayControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLDisplayControl(archive, place) {}

    // Takes over the user name and the function (the 24-channel unit copies
    // button labels between banks this way).
    void copyDisplay(const VNLLCDButtonDisplayControl& other);

  protected:
    // The native-MIDI-or-emulation label is copied only in its native mode.
    bool copiesAction(const VNLAction& action) const override;
};

}  // namespace vnl::app
