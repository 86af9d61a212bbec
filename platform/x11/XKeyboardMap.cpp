#include "platform/x11/XKeyboardMap.h"

#include <X11/XKBlib.h>

#include <algorithm>

#include "platform/x11/XDisplayConnection.h"

namespace vnl::x11 {
namespace {

// The parts of the keyboard map whose changes this map must hear about.
constexpr unsigned int kNoticedParts = XkbKeySymsMask | XkbModifierMapMask;

}  // namespace

// Xlib speaks XKB on every connection, and the server sends an XKB client
// the core MappingNotify only for the parts of the map it asked to hear about.
XKeyboardMap::XKeyboardMap(const XDisplayConnection& connection)
    : connection_(connection), display_(connection.display()) {
    XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbMapNotify, kNoticedParts, kNoticedParts);
}

XKeyboardMap::~XKeyboardMap() {
    if (!connection_.alive()) {
        return;
    }
    loadIfStale();
    for (const Binding& binding : bindings_) {
        setSymbol(binding.keycode, NoSymbol);
    }
}

KeyCode XKeyboardMap::keycodeFor(KeySym keysym, const BusyTest& busy) {
    if (keysym == NoSymbol) {
        return 0;
    }
    loadIfStale();
    auto bound = std::ranges::find(bindings_, keysym, &Binding::keysym);
    if (bound != bindings_.end()) {
        bound->lastUse = ++uses_;
        return bound->keycode;
    }
    KeyCode present = unshiftedKeycodeFor(keysym);
    return present != 0 ? present : bind(keysym, busy);
}

KeyCode XKeyboardMap::presentKeycodeFor(KeySym keysym) {
    loadIfStale();
    return keysym != NoSymbol ? unshiftedKeycodeFor(keysym) : 0;
}

void XKeyboardMap::loadIfStale() {
    if (!stale_) {
        return;
    }
    stale_ = false;
    symbols_.clear();
    XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
    int count = maxKeycode_ - minKeycode_ + 1;
    if (count <= 0) {
        return;
    }
    KeySym* symbols = XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_), count,
                                          &symbolsPerKeycode_);
    if (symbols == nullptr) {
        return;
    }
    symbols_.assign(symbols, symbols + static_cast<std::size_t>(count) * symbolsPerKeycode_);
    XFree(symbols);
    loadModifierKeys();
    forgetLostBindings();
}

void XKeyboardMap::loadModifierKeys() {
    modifierKeys_.assign(256, false);
    XModifierKeymap* modifiers = XGetModifierMapping(display_);
    if (modifiers == nullptr) {
        return;
    }
    for (int i = 0; i < 8 * modifiers->max_keypermod; ++i) {
        modifierKeys_[modifiers->modifiermap[i]] = true;
    }
    XFreeModifiermap(modifiers);
}

// Someone else may have changed a keycode that we had bound; it is theirs now.
void XKeyboardMap::forgetLostBindings() {
    std::erase_if(bindings_, [this](const Binding& binding) {
        return symbolAt(binding.keycode, 0) != binding.keysym;
    });
}

KeySym XKeyboardMap::symbolAt(int keycode, int column) const {
    if (keycode < minKeycode_ || keycode > maxKeycode_ || column >= symbolsPerKeycode_) {
        return NoSymbol;
    }
    auto index = static_cast<std::size_t>(keycode - minKeycode_) * symbolsPerKeycode_ + column;
    return index < symbols_.size() ? symbols_[index] : NoSymbol;
}

bool XKeyboardMap::hasNoSymbols(int keycode) const {
    for (int column = 0; column < symbolsPerKeycode_; ++column) {
        if (symbolAt(keycode, column) != NoSymbol) {
            return false;
        }
    }
    return true;
}

KeyCode XKeyboardMap::unshiftedKeycodeFor(KeySym keysym) const {
    for (int keycode = minKeycode_; keycode <= maxKeycode_ && !symbols_.empty(); ++keycode) {
        if (symbolAt(keycode, 0) == keysym) {
            return static_cast<KeyCode>(keycode);
        }
    }
    return 0;
}

KeyCode XKeyboardMap::bind(KeySym keysym, const BusyTest& busy) {
    std::optional<KeyCode> keycode = spareKeycode();
    if (!keycode) {
        auto oldest = bindings_.end();
        for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
            if (!busy(it->keycode) &&
                (oldest == bindings_.end() || it->lastUse < oldest->lastUse)) {
                oldest = it;
            }
        }
        if (oldest == bindings_.end()) {
            return 0;
        }
        keycode = oldest->keycode;
        bindings_.erase(oldest);
    }
    setSymbol(*keycode, keysym);
    bindings_.push_back({keysym, *keycode, ++uses_});
    return *keycode;
}

// From the top, where keymaps leave their unused codes.
std::optional<KeyCode> XKeyboardMap::spareKeycode() const {
    for (int keycode = maxKeycode_; keycode >= minKeycode_ && !symbols_.empty(); --keycode) {
        if (hasNoSymbols(keycode) && !modifierKeys_[keycode]) {
            return static_cast<KeyCode>(keycode);
        }
    }
    return std::nullopt;
}

void XKeyboardMap::setSymbol(KeyCode keycode, KeySym keysym) {
    if (symbolsPerKeycode_ <= 0 || keycode < minKeycode_ || keycode > maxKeycode_) {
        return;
    }
    // Both shift levels, so that a held shift still types the bound keysym.
    std::vector<KeySym> row(symbolsPerKeycode_, NoSymbol);
    row[0] = keysym;
    if (symbolsPerKeycode_ > 1) {
        row[1] = keysym;
    }
    XChangeKeyboardMapping(display_, keycode, symbolsPerKeycode_, row.data(), 1);
    std::ranges::copy(row, symbols_.begin() + static_cast<std::ptrdiff_t>(keycode - minKeycode_) *
                                                  symbolsPerKeycode_);
}

}  // namespace vnl::x11
