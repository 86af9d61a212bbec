#pragma once
// The compositor's keymap as fake input needs it: which key, and which keys
// around it, type a keysym.
//
// Fake input sends key codes, and the compositor turns them into keysyms with
// its own keymap (the one it gives every client through wl_keyboard). A stored
// key must type the same symbol as on X11 and sway:
//  - A keysym that a key types with no modifier and no lock goes out as that
//    key alone; the stored modifiers then act on it as on a keyboard (Shift
//    and "a" type "A"). The lowest code wins: the main block's key before a
//    keypad's.
//  - Any other keysym goes out as a key whose level holds it, with the keys
//    that reach that level (Shift, AltGr, Level 5) pressed around its press
//    ("/" is Shift+7 on a German keyboard, "\" AltGr+ß) and, where only a
//    lock reaches the level, the lock's key tapped before the press and again
//    after it (a keypad digit while Num Lock is off). Each way is tried on
//    the keymap itself, with the stored modifiers and the locks the
//    compositor reports, and counts only when the key then types exactly
//    that keysym: so odd key types (a level reached with no modifier, two
//    keysyms on one level, a level only a lock reaches) type the right
//    symbol or none. While the locks are unknown, a way counts only when it
//    types the keysym whatever they are, and no lock is tapped.
// Only the first layout is read: KWin tells no other program which layout is
// active.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

struct xkb_keymap;

namespace vnl::kwin {

class KeymapKeycodes {
  public:
    // Larger keymaps are refused unread; real ones are under 100 KiB.
    static constexpr std::size_t kMaxKeymapBytes = 1024 * 1024;

    // The keyboard's locks, as the compositor reports them.
    struct Locks {
        bool capsLock = false;
        bool numLock = false;
        bool operator==(const Locks&) const = default;
    };

    // A key, the evdev codes of the keys held around its press (in the
    // order they go down), and of the lock keys tapped before the press and
    // again after it.
    struct Stroke {
        std::uint32_t code = 0;
        std::vector<std::uint32_t> levelKeys{};
        std::vector<std::uint32_t> lockKeys{};
        bool operator==(const Stroke&) const = default;
    };

    // Nothing when the text is not a keymap xkbcommon compiles (or too
    // large). The text is compiled on its own: no include paths, no
    // environment, as a keymap from the compositor is complete.
    static std::optional<KeymapKeycodes> parse(std::string_view text);

    // The key that types the keysym with no modifier and no lock.
    std::optional<std::uint32_t> evdevCodeFor(std::uint32_t keysym) const;

    // How the keysym is typed while the modifier keys `heldKeysyms` are down
    // (those the key's stored modifiers press) and the locks are as given
    // (nothing: unknown); nothing when no key of the keymap types it then.
    std::optional<Stroke> strokeFor(std::uint32_t keysym, std::span<const std::uint32_t> heldKeysyms,
                                    std::optional<Locks> locks) const;

    // The evdev codes of every key that types anything, lowest first.
    std::vector<std::uint32_t> keys() const;

    std::size_t size() const { return plain_.size(); }

  private:
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const;
    };

    explicit KeymapKeycodes(xkb_keymap* keymap);
    void index();
    std::uint32_t lockMask(Locks locks) const;
    // Modifier mask that holding these xkb key codes gives.
    std::uint32_t depressedBy(std::span<const std::uint32_t> keys) const;
    // Whether the key types the keysym with these modifiers down, under each
    // of the lock masks.
    bool types(std::uint32_t key, std::uint32_t keysym, std::uint32_t depressed,
               std::span<const std::uint32_t> lockMasks) const;
    // The first key of `candidates` that types the keysym with the held keys
    // and a set of level keys down, fewest level keys first.
    std::optional<Stroke> reach(std::uint32_t keysym, const std::vector<std::uint32_t>& candidates,
                                const std::vector<std::uint32_t>& held,
                                std::span<const std::uint32_t> lockMasks) const;

    std::unique_ptr<xkb_keymap, KeymapDeleter> keymap_;
    std::unordered_map<std::uint32_t, std::uint32_t> plain_;  // keysym -> xkb key code
    // keysym -> the xkb key codes with a level holding it, lowest first
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> anyLevel_;
    // xkb key codes of the keys that reach levels, in the order they go down
    std::vector<std::uint32_t> levelKeys_;
    std::uint32_t capsLockMask_ = 0;
    std::uint32_t numLockMask_ = 0;
    std::optional<std::uint32_t> capsLockKey_;  // xkb key codes
    std::optional<std::uint32_t> numLockKey_;
};

}  // namespace vnl::kwin
