#pragma once
// Little-endian decoder for the messages between MIDI clients and midi-server.
// Every read checks the remaining length; after the first short read the
// reader is failed and every later read gives nothing, so a caller checks
// ok() once at the end.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vnl::midi {

class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::uint64_t u64() { return get(8); }
    std::span<const std::uint8_t> bytes(std::size_t n) {
        if (!take(n))
            return {};
        return bytes_.subspan(pos_ - n, n);
    }
    std::string text() {
        auto b = bytes(u16());
        return std::string(b.begin(), b.end());
    }

    std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }
    bool ok() const { return ok_; }
    // True when everything was read and nothing is left over.
    bool done() const { return ok_ && pos_ == bytes_.size(); }

  private:
    bool take(std::size_t n) {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::uint64_t get(std::size_t n) {
        if (!take(n))
            return 0;
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= std::uint64_t{bytes_[pos_ - n + i]} << (8 * i);
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace vnl::midi
