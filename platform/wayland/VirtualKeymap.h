#pragma once
// The XKB keymap handed to a compositor with a virtual keyboard, in which
// every key of VirtualKeyTable has a keycode.
//
// Keys a US keyboard has keep its keycodes and its shifted symbols (Shift+1
// types "!"), so a stored key sequence types what it types on an X display
// with a US layout; the rest (F13 and up, media keys) get free keycodes
// below 256, where every compositor reads them. The modifier keys carry the
// real modifiers (Shift, Control, Mod1 for Alt, Mod4 for Super), so a
// client reads the same modifier state as from a physical keyboard.
//
// The keymap also keeps the modifier state of the keys pressed through it,
// as the virtual keyboard's modifiers request wants it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace vnl::wayland {

class VirtualKeymap {
  public:
    struct Modifiers {
        std::uint32_t depressed = 0;
        std::uint32_t latched = 0;
        std::uint32_t locked = 0;
        std::uint32_t group = 0;
        bool operator==(const Modifiers&) const = default;
    };

    // Nothing, with the reason, when libxkbcommon refuses the keymap.
    static std::unique_ptr<VirtualKeymap> make(std::string& whyNot);
    ~VirtualKeymap();
    VirtualKeymap(const VirtualKeymap&) = delete;
    VirtualKeymap& operator=(const VirtualKeymap&) = delete;

    // The keymap in the text format (xkb_v1), as the compositor reads it.
    const std::string& text() const { return text_; }
    // The evdev code (XKB keycode - 8) of the key that types the keysym; 0
    // when the keymap has none.
    std::uint32_t evdevCodeFor(std::uint32_t keysym) const;
    // Follows a key press or release; the modifier state after it.
    Modifiers update(std::uint32_t evdevCode, bool down);

  private:
    VirtualKeymap() = default;

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    std::string text_;
    std::map<std::uint32_t, std::uint32_t> keycodes_;  // keysym -> XKB keycode
};

}  // namespace vnl::wayland
