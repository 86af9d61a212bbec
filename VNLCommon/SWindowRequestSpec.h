#pragma once
// 'VWiP': a window of the front application asked for by its title.
//
// Wire form: the partial-match flag (1: the title need only contain the
// name), then the name as a C string; name length + 5 bytes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "VNLCommon/SMessageSpec.h"
#include "VNLCommon/VNL_SimpleWriteStream.h"

namespace vnl::common {

class SWindowRequestSpec : public SMessageSpec {
  public:
    static constexpr std::uint32_t kFixedSize = 5;

    // No name: serialises to nothing.
    SWindowRequestSpec();
    // The name up to its first zero character, as a C string carries it.
    SWindowRequestSpec(std::string_view name, bool partial);

    std::span<const std::uint8_t> Serialize() override;
    bool Deserialize(std::span<const std::uint8_t> payload) override;

    const std::string& Name() const { return name_; }
    bool Partial() const { return partial_; }

  private:
    std::string name_;
    bool partial_ = false;
    bool hasName_ = false;
    std::unique_ptr<VNL_SimpleWriteStream> serialized_;
};

}  // namespace vnl::common
