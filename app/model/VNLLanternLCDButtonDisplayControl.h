#pragma once
// The label display of an LCD button of a model whose LCD buttons form clip
// banks. The layer's factories never make it.

#include "app/model/VNLDisplayControl.h"

namespace vnl::app {

class VNLLanternLCDButtonDisplayControl final : public VNLDisplayControl {
  public:
    VNLLanternLCDButtonDisplayControl(std::int64_t type, std::string name,
                                      const VNLControlPlace& place)
        : VNLDisplayControl(type, std::move(name), place) {}
    VNLLanternLCDButtonDisplayControl(const VNLArchiveReader& archive, const VNLControlPlace& place)
        : VNLDisplayControl(archive, place) {}
};

}  // namespace vnl::app
