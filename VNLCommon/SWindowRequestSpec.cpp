/*
 * Builds and parses the window-by-title request: a partial-match flag followed by the name as a C
 * string. hasName_ separates a record that has a name, even an empty one, from the default record,
 * which serialises to nothing.
 */
#include "VNLCommon/SWindowRequestSpec.h"

#include <limits>

#include "VNLCommon/VNL_SimpleReadStream.h"

namespace vnl::common {

// hasName_ stays false, so Serialize returns an empty span.
SWindowRequestSpec::SWindowRequestSpec() : SMessageSpec(0) {}

SWindowRequestSpec::SWindowRequestSpec(std::string_view name, bool partial)
    : SMessageSpec(0), name_(name.substr(0, name.find('\0'))), partial_(partial) {
    // The guard keeps name length + 5 within 32 bits. For example, "abc" gives 3 + 5 = 8 bytes:
    // the 4-byte flag, three characters and a zero.
    if (name_.size() <= std::numeric_limits<std::uint32_t>::max() - kFixedSize) {
        hasName_ = true;
        SetSerialSize(static_cast<std::uint32_t>(name_.size() + kFixedSize));
    }
}

std::span<const std::uint8_t> SWindowRequestSpec::Serialize() {
    // Without a name, nothing is sent.
    if (!hasName_) {
        return {};
    }
    serialized_ = std::make_unique<VNL_SimpleWriteStream>(SerialBufferSize());
    serialized_->WriteLong(partial_ ? 1 : 0);
    serialized_->WriteCString(name_);
    return serialized_->Written();
}

bool SWindowRequestSpec::Deserialize(std::span<const std::uint8_t> payload) {
    VNL_SimpleReadStream in(payload);
    std::uint32_t partial = 0;
    std::string name;
    // The name may use all of the remaining payload.
    if (!in.ReadLong(partial) || !in.ReadCString(name, in.Remaining())) {
        return false;
    }
    partial_ = partial != 0;
    name_ = std::move(name);
    // Any record read successfully has a name, even an empty one, and so serialises again.
    hasName_ = true;
    SetSerialSize(static_cast<std::uint32_t>(name_.size() + kFixedSize));
    return true;
}

}  // namespace vnl::common
