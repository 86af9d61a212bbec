/*
 * Encodes and decodes the list of target windows. The constructor checks every target against its
 * capacities and sums the exact byte count with BlockSize. Serialize then allocates one stream of
 * that size and writes the count followed by each WriteTarget block. Deserialize reads the count
 * and each block with ReadTarget, and replaces the targets only when every block parses.
 */
#include "VNLCommon/STargetWindowRequestSpec.h"

#include <algorithm>
#include <limits>

#include "VNLCommon/VNL_SimpleReadStream.h"

namespace vnl::common {

namespace {

// The target count field; a record with no targets is these four bytes alone.
constexpr std::uint32_t kCountSize = 4;

std::uint64_t BlockSize(const VNL_Driver_TargetWindowInfo& target) {
    // Summed in 64 bits. The 25 fixed bytes are the name's zero, the unit count, and x, y, anchor,
    // flag and has-alternative as five 4-byte fields; each UTF-16 unit takes 2 bytes. For example,
    // a name "Ab" with 2 units and no alternative takes 2 + 4 + 25 = 31 bytes.
    std::uint64_t size = target.name.size() + 2 * target.nameUTF16.size() +
                         STargetWindowRequestSpec::kTargetFixedSize;
    if (target.hasAlternative) {
        // The alternative adds its characters, 2 bytes per unit, and 5 fixed bytes: its zero and
        // its unit count.
        size += target.alternativeName.size() + 2 * target.alternativeNameUTF16.size() +
                STargetWindowRequestSpec::kAlternativeFixedSize;
    }
    return size;
}

bool ReadName(VNL_SimpleReadStream& in, std::string& name, std::u16string& units) {
    std::uint32_t count = 0;
    // The C string is limited to kMaxNameLength, and a unit count above kMaxUTF16Units is refused
    // before any units are read. The && chain stops at the first failure.
    return in.ReadCString(name, VNL_Driver_TargetWindowInfo::kMaxNameLength) &&
           in.ReadLong(count) && count <= VNL_Driver_TargetWindowInfo::kMaxUTF16Units &&
           in.ReadUTF16(units, count);
}

void WriteName(VNL_SimpleWriteStream& out, const std::string& name, const std::u16string& units) {
    // Writes in the order ReadName expects: C string, unit count, units.
    out.WriteCString(name);
    out.WriteLong(static_cast<std::uint32_t>(units.size()));
    out.WriteUTF16(units);
}

}  // namespace

STargetWindowRequestSpec::STargetWindowRequestSpec() : SMessageSpec(kCountSize) {}

STargetWindowRequestSpec::STargetWindowRequestSpec(
    std::span<const VNL_Driver_TargetWindowInfo> targets)
    : SMessageSpec(0), targets_(targets.begin(), targets.end()) {
    std::uint64_t size = kCountSize;
    for (const VNL_Driver_TargetWindowInfo& target : targets_) {
        if (!target.FitsCapacities()) {
            // One target over its capacities leaves the serial size at 0, so Serialize returns
            // empty.
            return;
        }
        size += BlockSize(target);
    }
    // A total beyond 32 bits also leaves the serial size at 0.
    if (size <= std::numeric_limits<std::uint32_t>::max()) {
        SetSerialSize(static_cast<std::uint32_t>(size));
    }
}

std::span<const std::uint8_t> STargetWindowRequestSpec::Serialize() {
    if (SerialBufferSize() == 0) {
        return {};
    }
    // The stream is allocated at the exact size summed by the constructor.
    serialized_ = std::make_unique<VNL_SimpleWriteStream>(SerialBufferSize());
    serialized_->WriteLong(static_cast<std::uint32_t>(targets_.size()));
    for (const VNL_Driver_TargetWindowInfo& target : targets_) {
        WriteTarget(*serialized_, target);
    }
    return serialized_->Written();
}

void STargetWindowRequestSpec::WriteTarget(VNL_SimpleWriteStream& out,
                                           const VNL_Driver_TargetWindowInfo& target) {
    WriteName(out, target.name, target.nameUTF16);
    // Coordinates are truncated and clamped, then written as their two's-complement bits: -3.7
    // becomes -3, which is written as 0xFFFFFFFD.
    out.WriteLong(static_cast<std::uint32_t>(TruncateTowardZero(target.x)));
    out.WriteLong(static_cast<std::uint32_t>(TruncateTowardZero(target.y)));
    // The anchor goes out as a full 32-bit field; ReadTarget refuses values above 255.
    out.WriteLong(target.anchor);
    out.WriteLong(target.flag ? 1 : 0);
    out.WriteLong(target.hasAlternative ? 1 : 0);
    if (target.hasAlternative) {
        WriteName(out, target.alternativeName, target.alternativeNameUTF16);
    }
}

bool STargetWindowRequestSpec::Deserialize(std::span<const std::uint8_t> payload) {
    VNL_SimpleReadStream in(payload);
    std::uint32_t count = 0;
    // Every block takes at least kTargetFixedSize bytes, so a count the
    // payload cannot hold is refused before anything is allocated for it.
    if (!in.ReadLong(count) || count > in.Remaining() / kTargetFixedSize) {
        return false;
    }
    std::vector<VNL_Driver_TargetWindowInfo> targets(count);
    for (VNL_Driver_TargetWindowInfo& target : targets) {
        if (!ReadTarget(in, target)) {
            // A failed block returns before the assignment below, leaving targets_ and the serial
            // size as they were.
            return false;
        }
    }
    targets_ = std::move(targets);
    // The serial size counts only the bytes consumed, so any trailing bytes after the last block
    // are not included.
    SetSerialSize(static_cast<std::uint32_t>(payload.size() - in.Remaining()));
    return true;
}

bool STargetWindowRequestSpec::ReadTarget(VNL_SimpleReadStream& in,
                                          VNL_Driver_TargetWindowInfo& target) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t anchor = 0;
    std::uint32_t flag = 0;
    std::uint32_t hasAlternative = 0;
    // The anchor is stored in one byte, so a value above 255 refuses the block instead of being
    // cut down.
    if (!ReadName(in, target.name, target.nameUTF16) || !in.ReadLong(x) || !in.ReadLong(y) ||
        !in.ReadLong(anchor) || anchor > std::numeric_limits<std::uint8_t>::max() ||
        !in.ReadLong(flag) || !in.ReadLong(hasAlternative)) {
        return false;
    }
    // The offsets are signed: a window edge to the left of or above the
    // reference point must not come back as four thousand million.
    target.x = static_cast<std::int32_t>(x);
    target.y = static_cast<std::int32_t>(y);
    target.anchor = static_cast<std::uint8_t>(anchor);
    // Any nonzero field counts as true, not only 1.
    target.flag = flag != 0;
    target.hasAlternative = hasAlternative != 0;
    // The alternative name is read only when its flag is set; otherwise the block ends here.
    return !target.hasAlternative ||
           ReadName(in, target.alternativeName, target.alternativeNameUTF16);
}

}  // namespace vnl::common
