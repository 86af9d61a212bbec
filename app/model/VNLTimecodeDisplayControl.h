/*
 * Declares the timecode display as a display control that adds nothing of its own; both
 * constructors hand their arguments straight to VNLDisplayControl.
 */
#pragma once
// The timecode display.

#include "app/model/VNLDisplayControl.h"

namespace vnl::app {

class VNLTimecodeDisplayControl final : public VNLDisplayControl {
  public:
    VNLTimecodeDisplayControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLDisplayControl(type, std::move(name), place) {}
    VNLTimecodeDisplayControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLDisplayControl(archive, place) {}
};

}  // namespace vnl::app
