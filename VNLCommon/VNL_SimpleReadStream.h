#pragma once
// A byte reader over its own copy of a received payload: values come out
// little-endian (low byte first), and a read that would pass the end reads
// nothing and reports false. Every reader of outside bytes in the records goes
// through it, so a count or a string end that lies cannot reach past the
// payload.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vnl::common {

class VNL_SimpleReadStream {
  public:
    VNL_SimpleReadStream(const std::uint8_t* bytes, std::uint32_t count);
    explicit VNL_SimpleReadStream(std::span<const std::uint8_t> bytes);

    bool ReadByte(std::uint8_t& value);
    bool ReadShort(std::uint16_t& value);
    bool ReadLong(std::uint32_t& value);
    bool ReadBytes(std::uint8_t* out, std::size_t count);
    bool Skip(std::size_t count);
    // Characters up to a zero byte that lies within the payload and within
    // maxLength characters; the zero is consumed, not stored.
    bool ReadCString(std::string& text, std::size_t maxLength);
    // count units, each low byte first.
    bool ReadUTF16(std::u16string& units, std::size_t count);

    std::size_t Remaining() const { return buffer_.size() - position_; }

  private:
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
};

}  // namespace vnl::common
