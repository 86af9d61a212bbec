#pragma once
// Which keycode types a keysym, binding a spare keycode when no key does.
//
// A keysym counts as present only when a key types it without modifiers (the
// first column of the core keymap); otherwise a layout that has "=" only on
// shift+0, or the keypad digits that need Num Lock, would type something else.
// Keysyms that no key types (F13 to F20 on many keymaps) get a keycode that
// has no symbols. The binding stays while this map lives and is reused for
// the same keysym: undoing it right after a key-up would race the receiving
// client, which reads the keymap lazily after the change notice and would see
// no symbol at all. The destructor restores every binding still in place.
// When no spare keycode is left, the least recently used binding that no held
// key needs is taken over.

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vnl::x11 {

class XDisplayConnection;

class XKeyboardMap {
  public:
    // Keycodes of held keys: their binding must outlive the key's release.
    using BusyTest = std::function<bool(KeyCode)>;

    explicit XKeyboardMap(const XDisplayConnection& connection);
    ~XKeyboardMap();
    XKeyboardMap(const XKeyboardMap&) = delete;
    XKeyboardMap& operator=(const XKeyboardMap&) = delete;

    // 0 when no keycode can be had.
    KeyCode keycodeFor(KeySym keysym, const BusyTest& busy);
    // Only a key of the keymap itself, never a binding: 0 when there is none.
    KeyCode presentKeycodeFor(KeySym keysym);
    // The server's keymap changed (MappingNotify): read it again before the
    // next lookup.
    void invalidate() { stale_ = true; }

  private:
    struct Binding {
        KeySym keysym;
        KeyCode keycode;
        std::uint64_t lastUse;
    };

    void loadIfStale();
    void loadModifierKeys();
    void forgetLostBindings();
    KeySym symbolAt(int keycode, int column) const;
    bool hasNoSymbols(int keycode) const;
    KeyCode unshiftedKeycodeFor(KeySym keysym) const;
    KeyCode bind(KeySym keysym, const BusyTest& busy);
    std::optional<KeyCode> spareKeycode() const;
    void setSymbol(KeyCode keycode, KeySym keysym);

    const XDisplayConnection& connection_;
    Display* display_;
    int minKeycode_ = 0;
    int maxKeycode_ = 0;
    int symbolsPerKeycode_ = 0;
    std::vector<KeySym> symbols_;
    std::vector<bool> modifierKeys_;
    std::vector<Binding> bindings_;
    std::uint64_t uses_ = 0;
    bool stale_ = true;
};

}  // namespace vnl::x11
