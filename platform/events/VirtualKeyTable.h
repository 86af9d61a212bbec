#pragma once
// Stored virtual key codes and the X keysyms they stand for.
//
// The codes are positions on the desktop's ANSI keyboard, as stored keysets
// number them; the keysym is what that key types on a US layout without
// modifiers. The modifier keys follow the layer's convention: command is
// Control, option is Alt, control is Super.

#include <cstdint>
#include <span>

namespace vnl::events {

class VirtualKeyTable {
  public:
    struct Entry {
        std::uint16_t keyCode;
        std::uint32_t keysym;
    };

    // 0 (NoSymbol) for a code with no X counterpart, such as the fn key.
    static std::uint32_t keysymFor(std::uint16_t keyCode);
    static std::span<const Entry> entries();
};

}  // namespace vnl::events
