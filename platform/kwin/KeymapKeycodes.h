#pragma once
// The compositor's keymap as fake input needs it: which evdev key code types
// a keysym.
//
// Fake input sends key codes, and the compositor turns them into keysyms with
// its own keymap (the one it gives every client through wl_keyboard). A stored
// key must type the same symbol as on X11, so it goes out as the key whose
// first level in the first layout carries its keysym. A keysym the keymap
// has only on a shifted level, or not at all, has no key: sending the key of
// its unshifted level would type something else.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace vnl::kwin {

class KeymapKeycodes {
  public:
    // Larger keymaps are refused unread; real ones are under 100 KiB.
    static constexpr std::size_t kMaxKeymapBytes = 1024 * 1024;

    // Nothing when the text is not a keymap xkbcommon compiles (or too
    // large). The text is compiled on its own: no include paths, no
    // environment, as a keymap from the compositor is complete.
    static std::optional<KeymapKeycodes> parse(std::string_view text);

    std::optional<std::uint32_t> evdevCodeFor(std::uint32_t keysym) const;
    std::size_t size() const { return codes_.size(); }

  private:
    std::unordered_map<std::uint32_t, std::uint32_t> codes_;  // keysym -> evdev code
};

}  // namespace vnl::kwin
