#pragma once
// Which modifier keys go down and up around synthetic key and mouse events,
// and what is held meanwhile: the rule every events backend keeps, so that a
// keyset types the same on each.
//
// Modifier flags map to modifier keys: command to Control_L, shift to
// Shift_L, option to Alt_L, control to Super_L, pressed in that order and
// released in reverse. A key-down presses the modifier keys its flags name
// and that are not down yet and keeps them down until that key's key-up, as
// a typist holds Shift over A: a held Shift+A goes out as Shift down, A down,
// A up, Shift up. A modifier shared by several held keys goes up with the
// last of them, and at most one of each modifier is held. Every other event
// (mouse, a repeated key-down, a key-up naming modifiers its key went down
// without) presses its missing modifiers only around itself. Modifier keys
// the caller sends as keys of their own (a modifier held across a drag) stay
// down until their key-up, and count as held meanwhile.
//
// The backend owns the wire: keys are sent as codes it chooses (a keycode,
// an evdev code, or the keysym itself), and a held key is released with the
// code it went down with, even if the keymap changed since.
//
// One thread at a time, as the sink that owns it.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/events/EventSink.h"

namespace vnl::events {

class ModifierHold {
  public:
    // The code that types a modifier's keysym now; nothing when the keyboard
    // lacks it, and the modifier is then left out.
    using ModifierCode = std::function<std::optional<std::uint32_t>(std::uint32_t keysym)>;
    using SendKey = std::function<void(std::uint32_t code, bool down)>;

    ModifierHold(ModifierCode modifierCode, SendKey sendKey);

    // The modifier a keysym's key is itself; none for every other key.
    static ModifierFlags modifierOfKey(std::uint32_t keysym);
    // The keysyms of the modifier keys the flags press, in pressing order.
    static std::vector<std::uint32_t> keysymsOf(ModifierFlags modifiers);

    // The code a held key went down with.
    std::optional<std::uint32_t> heldCode(std::uint32_t keysym) const;
    bool holdsCode(std::uint32_t code) const;

    // A key not held yet goes down as code and is held with its modifiers; a
    // held one goes down again as the code it holds, its missing modifiers
    // around it only.
    void keyDown(std::uint32_t keysym, std::uint32_t code, ModifierFlags modifiers);
    // The code the key went up as; nothing (and nothing sent) when it was not
    // held here.
    std::optional<std::uint32_t> keyUp(std::uint32_t keysym, ModifierFlags modifiers);
    // Sends an event that holds nothing with its missing modifiers down around
    // it; true when any were pressed.
    bool around(ModifierFlags modifiers, const std::function<void()>& event);
    // Every held key, then every held modifier key, last pressed first up.
    void releaseAll();
    // Whether nothing is down.
    bool holdsNothing() const { return heldKeys_.empty() && heldModifierKeys_.empty(); }

  private:
    struct HeldKey {
        std::uint32_t keysym;
        std::uint32_t code;
        // The modifiers it went down with; kept down until its key-up.
        ModifierFlags modifiers;
    };
    struct PressedModifier {
        ModifierFlags flag;
        std::uint32_t code;
    };

    // Modifiers already down (held, or the key being sent) are left as they
    // are.
    std::vector<PressedModifier> pressModifiers(ModifierFlags modifiers, std::uint32_t ownKeysym);
    void releaseModifiers(const std::vector<PressedModifier>& pressed);
    // Releases the held modifier keys that no held key wants any more.
    void releaseUnwantedModifiers();
    ModifierFlags heldModifiers() const;

    ModifierCode modifierCode_;
    SendKey sendKey_;
    std::vector<HeldKey> heldKeys_;
    // Modifier keys pressed here for held keys: at most one per modifier.
    std::vector<PressedModifier> heldModifierKeys_;
};

}  // namespace vnl::events
