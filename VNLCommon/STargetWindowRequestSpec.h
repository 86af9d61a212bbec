#pragma once
// 'VTWP': the target windows of a built-in procedure, for the agent to find
// the first one open in the front application.
//
// Wire form: the count, then per target: name (C string), its UTF-16 unit
// count and units, x, y (signed, truncated toward zero), the anchor byte, the
// flag and the has-alternative flag as 32-bit fields, and with an alternative
// name: that name (C string), its unit count and units.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "VNLCommon/SMessageSpec.h"
#include "VNLCommon/VNL_Driver_TargetWindowInfo.h"
#include "VNLCommon/VNL_SimpleWriteStream.h"

namespace vnl::common {

class VNL_SimpleReadStream;

class STargetWindowRequestSpec : public SMessageSpec {
  public:
    // Fixed bytes of one target's block, and of an alternative name's.
    static constexpr std::uint32_t kTargetFixedSize = 25;
    static constexpr std::uint32_t kAlternativeFixedSize = 5;

    // No targets: four zero bytes.
    STargetWindowRequestSpec();
    // A target whose names exceed their capacities makes a record that
    // serialises to nothing.
    explicit STargetWindowRequestSpec(std::span<const VNL_Driver_TargetWindowInfo> targets);

    std::span<const std::uint8_t> Serialize() override;
    bool Deserialize(std::span<const std::uint8_t> payload) override;

    const std::vector<VNL_Driver_TargetWindowInfo>& Targets() const { return targets_; }

  private:
    static bool ReadTarget(VNL_SimpleReadStream& in, VNL_Driver_TargetWindowInfo& target);
    static void WriteTarget(VNL_SimpleWriteStream& out, const VNL_Driver_TargetWindowInfo& target);

    std::vector<VNL_Driver_TargetWindowInfo> targets_;
    std::unique_ptr<VNL_SimpleWriteStream> serialized_;
};

}  // namespace vnl::common
