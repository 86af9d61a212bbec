#pragma once
// A byte writer of fixed capacity: values go in little-endian (low byte
// first), and a write that does not fit whole writes nothing and reports
// false, so a miscounted size can never run past the buffer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vnl::common {

class VNL_SimpleWriteStream {
  public:
    explicit VNL_SimpleWriteStream(std::uint32_t capacity);

    bool WriteByte(std::uint8_t value);
    bool WriteShort(std::uint16_t value);
    bool WriteLong(std::uint32_t value);
    bool WriteBytes(std::span<const std::uint8_t> bytes);
    // The characters and one zero byte.
    bool WriteCString(std::string_view text);
    // Each unit low byte first; no count, no terminator.
    bool WriteUTF16(std::u16string_view units);

    // What was written so far.
    std::span<const std::uint8_t> Written() const { return {buffer_.data(), position_}; }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(buffer_.size()); }

  private:
    bool Fits(std::size_t count) const { return count <= buffer_.size() - position_; }

    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
};

}  // namespace vnl::common
