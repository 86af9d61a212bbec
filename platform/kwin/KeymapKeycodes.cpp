/*
 * Compiles a keymap text with xkbcommon and indexes its first layout: the lowest key that types
 * each keysym with no modifier and no lock (plain_), every key holding a keysym on some level
 * (anyLevel_), the keys for Shift, Level 3 and Level 5, and what Caps Lock and Num Lock lock.
 * strokeFor answers from plain_ first, else hands the candidates to reach, which tries sets of
 * level keys fewest first and checks each guess on a fresh xkb_state through depressedBy and
 * types. Codes are kept as xkb codes and leave as evdev codes, 8 lower. Only parse runs index; a
 * constructed object is empty until it does.
 */
#include "platform/kwin/KeymapKeycodes.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <utility>

namespace vnl::kwin {
namespace {

// xkb key codes are evdev codes plus this, a legacy of X.
constexpr xkb_keycode_t kEvdevOffset = 8;
// Only layout 0 is read or tested, in indexing and in every state built below.
constexpr xkb_layout_index_t kFirstLayout = 0;
constexpr xkb_mod_mask_t kNoModifiers = 0;

// The keys that reach other levels, pressed in this order.
constexpr std::array<xkb_keysym_t, 3> kLevelKeysyms = {
    XKB_KEY_Shift_L, XKB_KEY_ISO_Level3_Shift, XKB_KEY_ISO_Level5_Shift};

// Each xkb object is released on every return path, including the early ones in parse.
struct ContextDeleter {
    void operator()(xkb_context* context) const { xkb_context_unref(context); }
};
struct StateDeleter {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using State = std::unique_ptr<xkb_state, StateDeleter>;

// The subsets of n level keys as bit sets, fewest keys first.
std::vector<unsigned> subsetsFewestFirst(std::size_t n) {
    // 2^n sets, one bit per level key: with three level keys, eight sets from none to all.
    std::vector<unsigned> subsets(std::size_t{1} << n);
    for (unsigned i = 0; i < subsets.size(); ++i) {
        subsets[i] = i;
    }
    // The stable sort keeps numeric order among sets of equal size: for n = 3 the order is 0, 1,
    // 2, 4, 3, 5, 6, 7, so Shift alone is tried before AltGr alone, and both of those before any
    // pair.
    std::ranges::stable_sort(subsets, {}, [](unsigned set) { return std::popcount(set); });
    return subsets;
}

}  // namespace

void KeymapKeycodes::KeymapDeleter::operator()(xkb_keymap* keymap) const {
    xkb_keymap_unref(keymap);
}

// Takes ownership of the keymap; the indexes stay empty until index runs.
KeymapKeycodes::KeymapKeycodes(xkb_keymap* keymap) : keymap_(keymap) {}

std::optional<KeymapKeycodes> KeymapKeycodes::parse(std::string_view text) {
    // Empty text and text over kMaxKeymapBytes are refused before xkbcommon sees them.
    if (text.empty() || text.size() > kMaxKeymapBytes) {
        return std::nullopt;
    }
    // No default include paths and no names from the environment, so the text is compiled on its
    // own.
    std::unique_ptr<xkb_context, ContextDeleter> context(
        xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES |
                                                       XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
    if (!context) {
        return std::nullopt;
    }
    // Compiler messages about a foreign keymap are not ours to print.
    xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(context.get(), text.data(), text.size(),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1,
                                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap == nullptr) {
        return std::nullopt;
    }
    // index must run before the result is returned, or every lookup finds nothing.
    KeymapKeycodes result(keymap);
    result.index();
    return result;
}

void KeymapKeycodes::index() {
    xkb_keymap* keymap = keymap_.get();
    // A state with nothing pressed or locked: what it types is the plain keysym of each key.
    State plain(xkb_state_new(keymap));
    // The loop is inclusive of the last code and stops with the break below instead of a
    // comparison that could never fail at the type's maximum.
    xkb_keycode_t last = xkb_keymap_max_keycode(keymap);
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= last; ++code) {
        // Codes below 8 have no evdev code, since subtracting the offset would wrap; when no state
        // could be made nothing is indexed.
        if (code >= kEvdevOffset && plain) {
            // One keysym, or none counts: a client reads a level of two as none.
            xkb_keysym_t typed = xkb_state_key_get_one_sym(plain.get(), code);
            if (typed != XKB_KEY_NoSymbol) {
                // Codes rise through the loop and try_emplace keeps the first, so the lowest code
                // wins: a main-block key before a keypad key that types the same keysym.
                plain_.try_emplace(typed, code);
            }
            xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap, code, kFirstLayout);
            for (xkb_level_index_t level = 0; level < levels; ++level) {
                const xkb_keysym_t* syms = nullptr;
                // Only levels with exactly one keysym are kept, matching what a client reads from
                // a level.
                if (xkb_keymap_key_get_syms_by_level(keymap, code, kFirstLayout, level, &syms) ==
                    1) {
                    auto& codes = anyLevel_[syms[0]];
                    // One key can hold the same keysym on several levels; because codes rise,
                    // checking only the last entry keeps each list free of repeats and in
                    // ascending order.
                    if (codes.empty() || codes.back() != code) {
                        codes.push_back(code);
                    }
                }
            }
        }
        if (code == last) {
            break;  // xkb_keycode_t's largest value would wrap
        }
    }
    // The level keys are found by their plain keysyms, in Shift, Level 3, Level 5 order; a keysym
    // with no key is skipped, so levelKeys_ may hold fewer than three, and Shift_R stands in when
    // no key types Shift_L.
    for (xkb_keysym_t keysym : kLevelKeysyms) {
        auto found = plain_.find(keysym);
        if (found == plain_.end() && keysym == XKB_KEY_Shift_L) {
            found = plain_.find(XKB_KEY_Shift_R);
        }
        if (found != plain_.end()) {
            levelKeys_.push_back(found->second);
        }
    }
    // What each lock's key locks, once pressed and released.
    for (auto [keysym, mask, key] :
         {std::tuple{XKB_KEY_Caps_Lock, &capsLockMask_, &capsLockKey_},
          std::tuple{XKB_KEY_Num_Lock, &numLockMask_, &numLockKey_}}) {
        auto found = plain_.find(keysym);
        State state(xkb_state_new(keymap));
        if (found != plain_.end() && state) {
            xkb_state_update_key(state.get(), found->second, XKB_KEY_DOWN);
            xkb_state_update_key(state.get(), found->second, XKB_KEY_UP);
            *mask = xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_LOCKED);
            if (*mask != kNoModifiers) {
                *key = found->second;
            }
        }
    }
}

std::optional<std::uint32_t> KeymapKeycodes::evdevCodeFor(std::uint32_t keysym) const {
    auto found = plain_.find(keysym);
    if (found == plain_.end()) {
        return std::nullopt;
    }
    // For example xkb code 38 leaves as evdev code 30.
    return found->second - kEvdevOffset;
}

std::vector<std::uint32_t> KeymapKeycodes::keys() const {
    std::vector<std::uint32_t> keys;
    // Codes come from both indexes, then are sorted and made unique before the offset is taken
    // off; all of them are at least 8, so nothing wraps.
    for (const auto& [keysym, codes] : anyLevel_) {
        keys.insert(keys.end(), codes.begin(), codes.end());
    }
    for (const auto& [keysym, code] : plain_) {
        keys.push_back(code);
    }
    std::ranges::sort(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (std::uint32_t& key : keys) {
        key -= kEvdevOffset;
    }
    return keys;
}

std::optional<KeymapKeycodes::Stroke> KeymapKeycodes::strokeFor(
    std::uint32_t keysym, std::span<const std::uint32_t> heldKeysyms,
    std::optional<Locks> locks) const {
    // A plain keysym goes out as its key alone, without checking the held modifiers or the locks.
    if (auto plain = plain_.find(keysym); plain != plain_.end()) {
        return Stroke{.code = plain->second - kEvdevOffset};
    }
    auto candidates = anyLevel_.find(keysym);
    if (candidates == anyLevel_.end()) {
        return std::nullopt;
    }
    std::vector<std::uint32_t> held;
    // Held keysyms that no key types plainly are left out of the keys pressed.
    for (std::uint32_t heldKeysym : heldKeysyms) {
        if (auto found = plain_.find(heldKeysym); found != plain_.end()) {
            held.push_back(found->second);
        }
    }
    // With locks unknown, a way must type the keysym under all four lock combinations, and no lock
    // key is tapped.
    if (!locks) {
        const std::array<std::uint32_t, 4> anyLocks = {
            kNoModifiers, capsLockMask_, numLockMask_, capsLockMask_ | numLockMask_};
        return reach(keysym, candidates->second, held, anyLocks);
    }
    // Without tapping a lock first, then with Num Lock, Caps Lock, both.
    for (auto [numLock, capsLock] : {std::pair{false, false}, std::pair{true, false},
                                     std::pair{false, true}, std::pair{true, true}}) {
        // A combination that taps a lock whose key is unknown cannot be sent and is skipped.
        if ((numLock && !numLockKey_) || (capsLock && !capsLockKey_)) {
            continue;
        }
        // The locks are tested as they would be after the taps: reported state flipped for each
        // tapped lock, so with Num Lock reported off, tapping it tests with Num Lock on.
        const Locks tapped{.capsLock = locks->capsLock != capsLock,
                           .numLock = locks->numLock != numLock};
        const std::array<std::uint32_t, 1> lockMasks = {lockMask(tapped)};
        if (auto stroke = reach(keysym, candidates->second, held, lockMasks)) {
            // Lock keys are listed Num Lock first, then Caps Lock.
            if (numLock) {
                stroke->lockKeys.push_back(*numLockKey_ - kEvdevOffset);
            }
            if (capsLock) {
                stroke->lockKeys.push_back(*capsLockKey_ - kEvdevOffset);
            }
            return stroke;
        }
    }
    return std::nullopt;
}

std::optional<KeymapKeycodes::Stroke> KeymapKeycodes::reach(
    std::uint32_t keysym, const std::vector<std::uint32_t>& candidates,
    const std::vector<std::uint32_t>& held, std::span<const std::uint32_t> lockMasks) const {
    for (unsigned subset : subsetsFewestFirst(levelKeys_.size())) {
        std::vector<std::uint32_t> around;
        for (std::size_t i = 0; i < levelKeys_.size(); ++i) {
            // Bit i of the set selects levelKeys_[i], so the keys go down in levelKeys_ order.
            if ((subset & (1u << i)) != 0) {
                around.push_back(levelKeys_[i]);
            }
        }
        // A level key that is down already cannot be pressed around the key.
        if (std::ranges::any_of(around, [&](std::uint32_t key) {
                return std::ranges::find(held, key) != held.end();
            })) {
            continue;
        }
        // The held keys go down first, then the level keys; the mask is what all of them together
        // give.
        std::vector<std::uint32_t> pressed = held;
        pressed.insert(pressed.end(), around.begin(), around.end());
        const std::uint32_t depressed = depressedBy(pressed);
        // Candidates rise, so the lowest key that types the keysym under this set wins, and a
        // smaller set always wins over a larger one.
        for (std::uint32_t code : candidates) {
            if (types(code, keysym, depressed, lockMasks)) {
                Stroke stroke{.code = code - kEvdevOffset};
                for (std::uint32_t key : around) {
                    stroke.levelKeys.push_back(key - kEvdevOffset);
                }
                return stroke;
            }
        }
    }
    return std::nullopt;
}

std::uint32_t KeymapKeycodes::lockMask(Locks locks) const {
    return (locks.capsLock ? capsLockMask_ : kNoModifiers) |
           (locks.numLock ? numLockMask_ : kNoModifiers);
}

std::uint32_t KeymapKeycodes::depressedBy(std::span<const std::uint32_t> keys) const {
    // Without a state no modifier is counted, so only level 0 matches.
    State state(xkb_state_new(keymap_.get()));
    if (!state) {
        return kNoModifiers;
    }
    for (std::uint32_t key : keys) {
        xkb_state_update_key(state.get(), key, XKB_KEY_DOWN);
    }
    // The effective mask takes in any locks or latches these key presses cause.
    return xkb_state_serialize_mods(state.get(), XKB_STATE_MODS_EFFECTIVE);
}

bool KeymapKeycodes::types(std::uint32_t key, std::uint32_t keysym, std::uint32_t depressed,
                           std::span<const std::uint32_t> lockMasks) const {
    // Each lock mask gets its own fresh state, set with the modifiers as depressed, no latches,
    // and layout 0 throughout.
    return std::ranges::all_of(lockMasks, [&](std::uint32_t locked) {
        State state(xkb_state_new(keymap_.get()));
        if (!state) {
            return false;
        }
        xkb_state_update_mask(state.get(), depressed, kNoModifiers, locked, kFirstLayout,
                              kFirstLayout, kFirstLayout);
        // xkb_state_key_get_one_sym gives NoSymbol for a level holding more than one keysym, so
        // such a level never counts as typing it.
        return xkb_state_key_get_one_sym(state.get(), key) == keysym;
    });
}

}  // namespace vnl::kwin
