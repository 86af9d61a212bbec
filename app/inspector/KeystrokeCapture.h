#pragma once
// A key press as a keystroke of a key sequence: the name shown for it, the
// stored virtual key code (a position on the ANSI keyboard, the inverse of the
// driver's table, so that the driver types the same X key back) and the
// modifier flags in the stored form. The layer's convention for modifiers:
// Ctrl is command, Alt is option, Super (Meta) is control.

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>
#include <string>

#include "app/model/VNLKeystrokeElement.h"

class QKeyEvent;

namespace vnl::inspector {

class KeystrokeCapture {
  public:
    static constexpr std::uint64_t kShift = app::ModifierFlag::Shift;
    static constexpr std::uint64_t kControl = app::ModifierFlag::Control;
    static constexpr std::uint64_t kOption = app::ModifierFlag::Option;
    static constexpr std::uint64_t kCommand = app::ModifierFlag::Command;

    std::string name;
    std::uint16_t keyCode = 0;
    std::uint64_t modifierFlags = 0;

    // None for a key without a stored code (a modifier key pressed alone, a
    // key the keyboard's table lacks).
    static std::optional<KeystrokeCapture> fromKey(int qtKey, Qt::KeyboardModifiers modifiers);
    static std::optional<KeystrokeCapture> fromEvent(const QKeyEvent& event);

    // The X keysym a Qt key stands for on a US layout without modifiers
    // (shifted symbols give their key's keysym); 0 when there is none.
    static std::uint32_t keysymForKey(int qtKey, bool keypad);
    static std::uint64_t flagsFor(Qt::KeyboardModifiers modifiers);
    // The name shown for a key: the names of the special keys, else the
    // character the key types without modifiers.
    static std::string nameFor(int qtKey, std::uint32_t keysym);
};

}  // namespace vnl::inspector
