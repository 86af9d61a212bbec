#pragma once
// A window's frame on the desktop: the top-left corner and the size of the
// window with its decoration, in the compositor's global coordinates (origin
// at the top left, y growing downwards, pixels).

#include <cstdint>

namespace vnl::kwin {

struct WindowFrame {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const WindowFrame&) const = default;
};

}  // namespace vnl::kwin
