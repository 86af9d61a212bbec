#pragma once
// The X server's keyboard auto-repeat as one connection last saw it, so that
// holding a key off its repeat costs no round trip to the server.
//
// The settings are read once, when first needed, and kept current through
// XKB's controls notices: a change by another client (xset r off, a desktop's
// keyboard settings) marks them stale and the next press reads them again.
// Changes made here raise notices too; they are told apart by the request
// they answer, and so are not read again. Without XKB the settings are read
// before every press that needs them.
//
// A key repeats only while the global setting and its own are both on; only
// such a key is turned off, and only its own setting. Turning it off must
// precede the press: a key pressed while it repeats keeps repeating.
//
// Requests are sent without waiting; the caller flushes.

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <deque>

namespace vnl::x11 {

class XAutoRepeat {
  public:
    explicit XAutoRepeat(Display* display);
    XAutoRepeat(const XAutoRepeat&) = delete;
    XAutoRepeat& operator=(const XAutoRepeat&) = delete;

    // Takes the event when it is an XKB notice (true); any other is left to
    // the caller.
    bool handle(const XEvent& event);

    // Turns off the key's own repeat when a press would repeat; true when it
    // did, and restore() must turn it on again after the release.
    bool suppress(KeyCode keycode);
    void restore(KeyCode keycode);

  private:
    // Bits of a key bitmap (256 keycodes).
    static constexpr int kKeyBitmapBytes = 32;
    // Own changes whose notice has not come yet, at most: beyond that, the
    // notices are not arriving and the settings are read again.
    static constexpr std::size_t kMaxAwaited = 64;

    void loadIfStale();
    void takeNotice(unsigned long serial, unsigned long changedControls,
                    unsigned int enabledControls);
    void change(KeyCode keycode, int mode);
    bool repeats(KeyCode keycode) const;

    Display* display_;
    // The XKB event code, or -1 without XKB.
    int xkbEvent_ = -1;
    bool stale_ = true;
    bool global_ = false;
    std::array<std::uint8_t, kKeyBitmapBytes> perKey_{};
    // Serials of own changes awaiting their notice, oldest first.
    std::deque<unsigned long> awaited_;
};

}  // namespace vnl::x11
