#pragma once
// A view of a table of target-window records (the windows a built-in
// procedure can work in, in order of preference). It owns nothing.

#include <cstdint>
#include <span>

#include "VNLCommon/VNL_Driver_TargetWindowInfo.h"

class VNL_Driver_TargetWindowInfoArray {
  public:
    using Target = vnl::common::VNL_Driver_TargetWindowInfo;

    explicit VNL_Driver_TargetWindowInfoArray(std::span<const Target> targets)
        : targets_(targets) {}

    // The record at the index; none past the end.
    const Target* TargetAt(std::uint32_t index) const {
        return index < targets_.size() ? &targets_[index] : nullptr;
    }
    std::span<const Target> Targets() const { return targets_; }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(targets_.size()); }

  private:
    std::span<const Target> targets_;
};
