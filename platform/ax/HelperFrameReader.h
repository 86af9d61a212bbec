#pragma once
// Reads a HelperFrame (internal to this layer). It never reads past its
// frame: a read that does not fit fails, and so does every read after it.

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

namespace vnl::ax {

class HelperFrameReader {
  public:
    explicit HelperFrameReader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

    template <class Number>
        requires std::is_arithmetic_v<Number>
    std::optional<Number> get() {
        if (rest_.size() < sizeof(Number))
            return fail();
        Number value;
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_ = rest_.subspan(sizeof value);
        return value;
    }
    std::optional<std::string> getText();
    bool failed() const { return failed_; }

  private:
    std::nullopt_t fail() {
        failed_ = true;
        rest_ = {};
        return std::nullopt;
    }

    std::span<const std::uint8_t> rest_;
    bool failed_ = false;
};

}  // namespace vnl::ax
