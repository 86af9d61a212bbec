#pragma once
// The wire form of port messages (internal to the ports layer).
//
// Every socket packet is one frame: code, flags and sequence as 32-bit
// little-endian numbers, then up to kMaxFragment payload bytes. A message whose
// payload is larger travels as consecutive frames with the same code and
// sequence, all but the last flagged More; frames of one connection never
// interleave because each side sends a whole message before the next.

#include <cstddef>
#include <cstdint>

namespace vnl::ports {

struct FrameHeader {
    std::uint32_t code = 0;
    std::uint32_t flags = 0;
    std::uint32_t sequence = 0;
};

namespace frame_flags {
inline constexpr std::uint32_t kRequest = 1u << 0;  // the sender waits for a reply
inline constexpr std::uint32_t kReply = 1u << 1;    // answers the request with this sequence
inline constexpr std::uint32_t kNoReply = 1u << 2;  // with kReply: the owner answered "no reply"
inline constexpr std::uint32_t kMore = 1u << 3;     // more frames of this message follow
}  // namespace frame_flags

inline constexpr std::size_t kFrameHeaderSize = 12;
// Well below the smallest usual socket send buffer, so that one frame always
// fits in one packet.
inline constexpr std::size_t kMaxFragment = 32 * 1024;

void encodeFrameHeader(const FrameHeader& header, std::uint8_t* out);
FrameHeader decodeFrameHeader(const std::uint8_t* in);

}  // namespace vnl::ports
