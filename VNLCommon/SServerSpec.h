#pragma once
// 'VDat' both ways: raw unit bytes of one keyset's local relay.
//
// Wire form: the server identifier (the keyset's four-character code), the
// byte count n, the n bytes, and one fill byte (0) when n is odd, so the
// record is 8 + n rounded up to even. Readers skip the fill byte and do not
// require it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "VNLCommon/SMessageSpec.h"
#include "VNLCommon/VNL_SimpleWriteStream.h"

namespace vnl::common {

class SServerSpec : public SMessageSpec {
  public:
    static constexpr std::uint32_t kHeaderSize = 8;
    // The most bytes of one record the driver puts on the unit: it filters
    // them into a buffer of this size and writes that once. A relay cuts what
    // its client sends into records of whole messages within this size.
    static constexpr std::size_t kMaxUnitBytes = 4096;

    // No bytes: serial size 8.
    SServerSpec();
    // Copies the bytes. More than a 32-bit count can describe makes a record
    // that serialises to nothing.
    SServerSpec(std::uint32_t serverID, std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> Serialize() override;
    bool Deserialize(std::span<const std::uint8_t> payload) override;

    std::uint32_t ServerID() const { return serverID_; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

  private:
    static std::uint64_t SerialSizeFor(std::uint64_t count) {
        return kHeaderSize + count + count % 2;
    }

    std::uint32_t serverID_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<VNL_SimpleWriteStream> serialized_;
};

}  // namespace vnl::common
