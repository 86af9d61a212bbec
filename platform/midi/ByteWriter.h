/*
 * Collects a message as a byte vector through chained calls. Integers go in low byte first, and
 * text goes in as a 16-bit length followed by its bytes. data() returns a view of the buffer, or
 * moves the buffer out when called on an rvalue writer.
 */
#pragma once
// Little-endian encoder for the messages between MIDI clients and midi-server.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vnl::midi {

class ByteWriter {
  public:
    ByteWriter& u8(std::uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    ByteWriter& u16(std::uint16_t v) { return put(v, 2); }
    ByteWriter& u32(std::uint32_t v) { return put(v, 4); }
    ByteWriter& u64(std::uint64_t v) { return put(v, 8); }
    ByteWriter& bytes(std::span<const std::uint8_t> b) {
        bytes_.insert(bytes_.end(), b.begin(), b.end());
        return *this;
    }
    // A 16-bit length, then the text (cut at 65535 bytes).
    ByteWriter& text(std::string_view s) {
        if (s.size() > 0xFFFF)
            s = s.substr(0, 0xFFFF);
        u16(static_cast<std::uint16_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }

    const std::vector<std::uint8_t>& data() const& { return bytes_; }
    // This overload works only on a temporary, as in std::move(w).data(), so the buffer leaves
    // without a copy and the writer keeps a moved-from vector.
    std::vector<std::uint8_t>&& data() && { return std::move(bytes_); }

  private:
    // Byte i holds bits 8i to 8i+7 of v, so u16(0x1234) appends 0x34 and then 0x12.
    ByteWriter& put(std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    std::vector<std::uint8_t> bytes_;
};

}  // namespace vnl::midi
