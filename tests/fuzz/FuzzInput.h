#pragma once
// What every fuzz target shares: a reader that splits the fuzzer's bytes into
// the choices and pieces a target needs, and a quiet log: a fuzzer runs a
// target millions of times, and its lines would flood the system log.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/log/Log.h"

namespace vnl::fuzz {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

    bool empty() const { return bytes_.empty(); }
    std::size_t remaining() const { return bytes_.size(); }

    // 0 once the input is used up.
    std::uint8_t byte() {
        if (bytes_.empty()) {
            return 0;
        }
        const std::uint8_t b = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return b;
    }

    // At most n bytes, fewer at the end of the input.
    std::span<const std::uint8_t> take(std::size_t n) {
        n = std::min(n, bytes_.size());
        const auto piece = bytes_.first(n);
        bytes_ = bytes_.subspan(n);
        return piece;
    }

    std::span<const std::uint8_t> rest() { return take(bytes_.size()); }

  private:
    std::span<const std::uint8_t> bytes_;
};

inline std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Lines are still formatted, so their arguments are checked, but go nowhere;
// set before any target runs in every program that includes this header.
inline const bool kQuietLog = [] {
    log::setSink([](int, std::string_view) {});
    return true;
}();

// A broken invariant the sanitizers cannot see: stop so the fuzzer keeps the input.
inline void require(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace vnl::fuzz
