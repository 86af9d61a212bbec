#pragma once
// The hardware's two finishes. A stored hardware style of 1 is the silver
// finish (pictures as named); any other style is the dark one.

#include <cstdint>

namespace vnl::surface {

enum class HardwareFinish { Silver, Dark };

inline constexpr std::int64_t kSilverHardwareStyle = 1;

constexpr HardwareFinish finishForStyle(std::int64_t style) {
    return style == kSilverHardwareStyle ? HardwareFinish::Silver : HardwareFinish::Dark;
}

}  // namespace vnl::surface
