/*
 * Builds and parses the server-data record: an identifier, a byte count, the bytes, and a fill
 * byte when the count is odd. The serial size is kept in step with the bytes, so Serialize can
 * allocate one stream of exactly that size.
 */
#include "VNLCommon/SServerSpec.h"

#include <limits>

#include "VNLCommon/VNL_SimpleReadStream.h"

namespace vnl::common {

namespace {
constexpr std::uint8_t kFillByte = 0;
}

SServerSpec::SServerSpec() : SMessageSpec(kHeaderSize) {}

SServerSpec::SServerSpec(std::uint32_t serverID, std::span<const std::uint8_t> bytes)
    : SMessageSpec(0), serverID_(serverID), bytes_(bytes.begin(), bytes.end()) {
    // The size is computed in 64 bits; 5 bytes give 8 + 5 + 1 = 14. A size beyond 32 bits leaves
    // the serial size at 0, and Serialize then returns empty.
    const std::uint64_t size = SerialSizeFor(bytes_.size());
    if (size <= std::numeric_limits<std::uint32_t>::max()) {
        SetSerialSize(static_cast<std::uint32_t>(size));
    }
}

std::span<const std::uint8_t> SServerSpec::Serialize() {
    if (SerialBufferSize() == 0) {
        return {};
    }
    serialized_ = std::make_unique<VNL_SimpleWriteStream>(SerialBufferSize());
    serialized_->WriteLong(serverID_);
    serialized_->WriteLong(static_cast<std::uint32_t>(bytes_.size()));
    serialized_->WriteBytes(bytes_);
    // An odd count gets one fill byte so the record's length is even.
    if (bytes_.size() % 2 != 0) {
        serialized_->WriteByte(kFillByte);
    }
    return serialized_->Written();
}

bool SServerSpec::Deserialize(std::span<const std::uint8_t> payload) {
    VNL_SimpleReadStream in(payload);
    std::uint32_t serverID = 0;
    std::uint32_t count = 0;
    // A count larger than what remains is refused before the vector is allocated. A missing fill
    // byte is accepted, and a present one is left unread.
    if (!in.ReadLong(serverID) || !in.ReadLong(count) || count > in.Remaining()) {
        return false;
    }
    std::vector<std::uint8_t> bytes(count);
    in.ReadBytes(bytes.data(), count);
    serverID_ = serverID;
    bytes_ = std::move(bytes);
    // The size is recomputed from the count, so re-serialising writes the fill byte even when the
    // received payload lacked it.
    SetSerialSize(static_cast<std::uint32_t>(SerialSizeFor(count)));
    return true;
}

}  // namespace vnl::common
