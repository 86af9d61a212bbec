/*
 * Tracks the keys sent through sendKey_ and the modifier keys pressed for them, so that modifiers
 * go down before a key and up after it. keyDown records a HeldKey and keeps the modifiers it
 * pressed in heldModifierKeys_. keyUp removes the key, then releaseUnwantedModifiers lets go of
 * modifiers that no remaining held key names. pressModifiers consults heldModifiers, so a modifier
 * already down through a held key, a held modifier key or the key itself is not pressed twice.
 * around and key repeats press only transient modifiers, which are released at once in reverse
 * order.
 */
#include "platform/events/ModifierHold.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vnl::events {
namespace {

// Pairs a modifier flag with the keysym pressed for it.
struct ModifierKey {
    ModifierFlags flag;
    std::uint32_t keysym;
};

// Pressed in this order and released in reverse.
constexpr std::array kModifierKeys = {
    ModifierKey{kCommandFlag, XK_Control_L},
    ModifierKey{kShiftFlag, XK_Shift_L},
    ModifierKey{kOptionFlag, XK_Alt_L},
    ModifierKey{kControlFlag, XK_Super_L},
};

// NoSymbol: a mouse event is no key, so it is no modifier of its own.
constexpr std::uint32_t kNoKeysym = 0;

}  // namespace

ModifierHold::ModifierHold(ModifierCode modifierCode, SendKey sendKey)
    : modifierCode_(std::move(modifierCode)), sendKey_(std::move(sendKey)) {}

// So that a modifier key sent as a key of its own is not held twice.
ModifierFlags ModifierHold::modifierOfKey(std::uint32_t keysym) {
    // Both sides count, and Meta counts as option, so a right-hand Shift sent as a key also keeps
    // pressModifiers from adding Shift_L.
    switch (keysym) {
        case XK_Control_L:
        case XK_Control_R:
            return kCommandFlag;
        case XK_Shift_L:
        case XK_Shift_R:
            return kShiftFlag;
        case XK_Alt_L:
        case XK_Alt_R:
        case XK_Meta_L:
        case XK_Meta_R:
            return kOptionFlag;
        case XK_Super_L:
        case XK_Super_R:
            return kControlFlag;
        default:
            return 0;
    }
}

// Follows kModifierKeys' order; for example, shift|command gives Control_L and then Shift_L.
std::vector<std::uint32_t> ModifierHold::keysymsOf(ModifierFlags modifiers) {
    std::vector<std::uint32_t> keysyms;
    for (const ModifierKey& modifier : kModifierKeys) {
        if ((modifiers & modifier.flag) != 0) {
            keysyms.push_back(modifier.keysym);
        }
    }
    return keysyms;
}

std::optional<std::uint32_t> ModifierHold::heldCode(std::uint32_t keysym) const {
    auto held = std::ranges::find(heldKeys_, keysym, &HeldKey::keysym);
    if (held == heldKeys_.end()) {
        return std::nullopt;
    }
    return held->code;
}

bool ModifierHold::holdsCode(std::uint32_t code) const {
    return std::ranges::find(heldKeys_, code, &HeldKey::code) != heldKeys_.end();
}

void ModifierHold::keyDown(std::uint32_t keysym, std::uint32_t code, ModifierFlags modifiers) {
    auto held = std::ranges::find(heldKeys_, keysym, &HeldKey::keysym);
    // Computed before the repeat check so that a repeat also gets its missing modifiers, around it
    // only.
    auto pressed = pressModifiers(modifiers, keysym);
    if (held != heldKeys_.end()) {
        // Pressed again before its release: a key repeat, as X reports one.
        sendKey_(held->code, true);
        releaseModifiers(pressed);
        return;
    }
    sendKey_(code, true);
    heldKeys_.push_back({keysym, code, modifiers});
    // Example: a Shift+A key-down sends Shift_L down, then A down, and keeps Shift_L down until
    // A's key-up.
    heldModifierKeys_.insert(heldModifierKeys_.end(), pressed.begin(), pressed.end());
}

std::optional<std::uint32_t> ModifierHold::keyUp(std::uint32_t keysym, ModifierFlags modifiers) {
    auto held = std::ranges::find(heldKeys_, keysym, &HeldKey::keysym);
    if (held == heldKeys_.end()) {
        return std::nullopt;
    }
    HeldKey key = *held;
    // Erased first so that releaseUnwantedModifiers, which reads heldKeys_, no longer counts this
    // key's modifiers.
    heldKeys_.erase(held);
    auto pressed = pressModifiers(modifiers, keysym);
    // Uses the code the key went down with, not one looked up now.
    sendKey_(key.code, false);
    releaseModifiers(pressed);
    releaseUnwantedModifiers();
    return key.code;
}

bool ModifierHold::around(ModifierFlags modifiers, const std::function<void()>& event) {
    auto pressed = pressModifiers(modifiers, kNoKeysym);
    event();
    releaseModifiers(pressed);
    return !pressed.empty();
}

void ModifierHold::releaseAll() {
    for (auto it = heldKeys_.rbegin(); it != heldKeys_.rend(); ++it) {
        sendKey_(it->code, false);
    }
    heldKeys_.clear();
    releaseModifiers(heldModifierKeys_);
    heldModifierKeys_.clear();
}

std::vector<ModifierHold::PressedModifier> ModifierHold::pressModifiers(ModifierFlags modifiers,
                                                                        std::uint32_t ownKeysym) {
    ModifierFlags alreadyDown = modifierOfKey(ownKeysym) | heldModifiers();
    std::vector<PressedModifier> pressed;
    for (const ModifierKey& modifier : kModifierKeys) {
        // Example: with Shift+A held, a click with shift|option presses only Alt_L.
        if ((modifiers & modifier.flag) == 0 || (alreadyDown & modifier.flag) != 0) {
            continue;
        }
        // A modifier the keyboard lacks is skipped, and the event goes out without it.
        if (auto code = modifierCode_(modifier.keysym)) {
            sendKey_(*code, true);
            pressed.push_back({modifier.flag, *code});
        }
    }
    return pressed;
}

void ModifierHold::releaseModifiers(const std::vector<PressedModifier>& pressed) {
    for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) {
        sendKey_(it->code, false);
    }
}

void ModifierHold::releaseUnwantedModifiers() {
    // Example: with A and B both held with shift, A's key-up keeps Shift_L down because B still
    // wants it, and B's key-up releases it.
    ModifierFlags wanted = 0;
    for (const HeldKey& key : heldKeys_) {
        wanted |= key.modifiers;
    }
    std::vector<PressedModifier> unwanted;
    std::erase_if(heldModifierKeys_, [&](const PressedModifier& modifier) {
        if ((modifier.flag & wanted) != 0) {
            return false;
        }
        unwanted.push_back(modifier);
        return true;
    });
    releaseModifiers(unwanted);
}

ModifierFlags ModifierHold::heldModifiers() const {
    ModifierFlags held = 0;
    for (const HeldKey& key : heldKeys_) {
        held |= modifierOfKey(key.keysym);
    }
    for (const PressedModifier& modifier : heldModifierKeys_) {
        held |= modifier.flag;
    }
    return held;
}

}  // namespace vnl::events
