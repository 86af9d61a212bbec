#pragma once
// A keystroke as this desktop writes a shortcut: the modifiers it presses by
// their names here, then its key, joined by "+" ("Ctrl+Shift+A"). The stored
// flags keep their key-event meaning; the events layer presses command as
// Control, option as Alt, control as Super and shift as Shift, and these are
// the names it gives them.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/model/VNLKeystrokeElement.h"

namespace vnl::app {

class KeystrokeText {
  public:
    struct Modifier {
        std::uint64_t flag;
        std::string_view name;
    };
    // In the order a shortcut names them.
    static constexpr Modifier kModifiers[] = {{ModifierFlag::Command, "Ctrl"},
                                              {ModifierFlag::Option, "Alt"},
                                              {ModifierFlag::Control, "Super"},
                                              {ModifierFlag::Shift, "Shift"}};

    // "Ctrl+Shift+A"; only the modifiers for a keystroke without a key.
    static std::string describe(const VNLKeystrokeElement& keystroke);
    static std::string describe(std::string_view key, std::uint64_t modifierFlags);
    // A key by the name on its cap: a letter upper case, a named key with a
    // capital ("Space"); other names as they were captured.
    static std::string keyName(std::string_view key);
};

}  // namespace vnl::app
