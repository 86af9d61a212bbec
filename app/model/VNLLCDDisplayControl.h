#pragma once
// A line of the main LCD (type 5) or of the 24-channel unit's display (11).

#include "app/model/VNLDisplayControl.h"

namespace vnl::app {

class VNLLCDDisplayControl final : public VNLDisplayControl {
  public:
    VNLLCDDisplayControl(std::int64_t type, std::string name, const VNLControlPlace& place)
        : VNLDisplayControl(type, std::move(name), place) {}
    VNLLCDDisplayControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLDisplayControl(archive, place) {}
};

}  // namespace vnl::app
