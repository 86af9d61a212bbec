/*
 * Converts a frame header to and from its twelve-byte wire form: code, flags and sequence at
 * offsets 0, 4 and 8, each as a little-endian 32-bit number.
 */
#include "platform/ports/Frame.h"

namespace vnl::ports {
namespace {

// Byte i takes bits 8i to 8i+7, so 0x01020304 is stored as 04 03 02 01.
void put32(std::uint32_t value, std::uint8_t* out) {
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t get32(const std::uint8_t* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return value;
}

}  // namespace

void encodeFrameHeader(const FrameHeader& header, std::uint8_t* out) {
    put32(header.code, out);
    put32(header.flags, out + 4);
    put32(header.sequence, out + 8);
}

FrameHeader decodeFrameHeader(const std::uint8_t* in) {
    return {get32(in), get32(in + 4), get32(in + 8)};
}

}  // namespace vnl::ports
