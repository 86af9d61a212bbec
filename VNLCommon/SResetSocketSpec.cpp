/*
 * Builds and parses the reset-socket record. The constructor validates the address and fixes the
 * serial size, Serialize writes the address C string and the port, and Deserialize accepts both
 * the full form and the four-byte port-only form.
 */
#include "VNLCommon/SResetSocketSpec.h"

#include <algorithm>

#include "VNLCommon/VNL_SimpleReadStream.h"

namespace vnl::common {

namespace {

// A zero byte would end the C string early, and bytes of 0x80 and above are not ASCII; either one
// rejects the whole address.
bool IsASCIIText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// 5 bytes: an empty address's zero byte plus the port.
SResetSocketSpec::SResetSocketSpec() : SMessageSpec(kPortOnlySize + 1) {}

SResetSocketSpec::SResetSocketSpec(std::string_view address, std::uint32_t port)
    : SMessageSpec(0), port_(port) {
    // An address that is too long or not ASCII is dropped, leaving address_ empty. A 32-character
    // address therefore serialises as a lone zero byte and the port, 5 bytes in all.
    if (address.size() <= kMaxAddressLength && IsASCIIText(address)) {
        address_ = address;
    }
    SetSerialSize(static_cast<std::uint32_t>(address_.size() + 1 + kPortOnlySize));
}

std::span<const std::uint8_t> SResetSocketSpec::Serialize() {
    // A fresh stream is made on each call, which replaces the bytes a previous call returned.
    serialized_ = VNL_SimpleWriteStream(SerialBufferSize());
    serialized_.WriteCString(address_);
    serialized_.WriteLong(port_);
    return serialized_.Written();
}

bool SResetSocketSpec::Deserialize(std::span<const std::uint8_t> payload) {
    VNL_SimpleReadStream in(payload);
    std::string address;
    std::uint32_t port = 0;
    // A payload of exactly 4 bytes skips the address read; any other length must begin with an
    // address of at most kMaxAddressLength characters.
    if (payload.size() != kPortOnlySize && !in.ReadCString(address, kMaxAddressLength)) {
        return false;
    }
    if (!in.ReadLong(port)) {
        return false;
    }
    // The fields are assigned only after both reads succeed, so a failed read leaves the record
    // unchanged.
    address_ = std::move(address);
    port_ = port;
    // A port-only payload is sent on as an empty address and the port.
    SetSerialSize(static_cast<std::uint32_t>(address_.size() + 1 + kPortOnlySize));
    return true;
}

}  // namespace vnl::common
