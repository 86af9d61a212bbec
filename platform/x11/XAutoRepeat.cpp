/*
 * Keeps a local copy of the keyboard's global and per-key auto-repeat settings, so that suppress
 * can turn repeat off for one pressed key and restore can turn it back on. With XKB, the
 * ControlsNotify events passed to handle keep the copy current. The serials of this object's own
 * changes are queued in awaited_ so that their notices are not taken for another client's. Without
 * XKB, every load leaves the copy stale, so the next suppress reads it again.
 */
#include "platform/x11/XAutoRepeat.h"

#include <X11/XKBlib.h>

#include <algorithm>

#include "platform/log/Log.h"

namespace vnl::x11 {
namespace {

// Notices are asked for when per-key repeat changes or when the set of enabled controls changes.
constexpr unsigned long kWatchedControls = XkbPerKeyRepeatMask | XkbControlsEnabledMask;
constexpr int kBitsPerByte = 8;

}  // namespace

XAutoRepeat::XAutoRepeat(Display* display) : display_(display) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (XkbQueryExtension(display_, &opcode, &event, &error, &major, &minor) &&
        XkbSelectEventDetails(display_, XkbUseCoreKbd, XkbControlsNotify, kWatchedControls,
                              kWatchedControls)) {
        // A negative xkbEvent_ marks XKB as absent everywhere in this class.
        xkbEvent_ = event;
    } else {
        log::info(
            "events: the X display has no XKB extension; the keyboard's auto-repeat is "
            "asked for at every key press");
    }
}

bool XAutoRepeat::handle(const XEvent& event) {
    if (xkbEvent_ < 0 || event.type != xkbEvent_) {
        return false;
    }
    const auto& xkb = reinterpret_cast<const XkbEvent&>(event);
    if (xkb.any.xkb_type == XkbControlsNotify) {
        takeNotice(xkb.ctrls.serial, xkb.ctrls.changed_ctrls, xkb.ctrls.enabled_ctrls);
    }
    // Every XKB event is claimed, including kinds other than ControlsNotify, which are otherwise
    // ignored.
    return true;
}

bool XAutoRepeat::suppress(KeyCode keycode) {
    loadIfStale();
    if (!global_ || !repeats(keycode)) {
        return false;
    }
    change(keycode, AutoRepeatModeOff);
    return true;
}

void XAutoRepeat::restore(KeyCode keycode) {
    change(keycode, AutoRepeatModeOn);
}

void XAutoRepeat::loadIfStale() {
    if (!stale_) {
        return;
    }
    XKeyboardState state{};
    XGetKeyboardControl(display_, &state);
    global_ = state.global_auto_repeat == AutoRepeatModeOn;
    // auto_repeats is a bitmap with one bit per keycode, in the same layout that repeats and
    // change use.
    std::ranges::copy(state.auto_repeats, perKey_.begin());
    stale_ = xkbEvent_ < 0;
}

// A notice carries the serial of the request it answers: an own change's
// notice carries that change's serial and comes before any other client's
// notice with the same serial. Another client's change is read afresh.
void XAutoRepeat::takeNotice(unsigned long serial, unsigned long changedControls,
                             unsigned int enabledControls) {
    if ((changedControls & XkbPerKeyRepeatMask) == 0) {
        // A change of the enabled controls alone updates only the global flag.
        global_ = (enabledControls & XkbRepeatKeysMask) != 0;
        return;
    }
    // An own change that raised no notice found the server there already:
    // the settings had changed unseen.
    while (!awaited_.empty() && awaited_.front() < serial) {
        awaited_.pop_front();
        stale_ = true;
    }
    if (!awaited_.empty() && awaited_.front() == serial) {
        awaited_.pop_front();
        return;
    }
    stale_ = true;
}

void XAutoRepeat::change(KeyCode keycode, int mode) {
    if (xkbEvent_ >= 0) {
        if (awaited_.size() == kMaxAwaited) {
            awaited_.clear();
            stale_ = true;
        }
        // NextRequest is the serial that XChangeKeyboardControl below will get, and that its
        // notice will carry.
        awaited_.push_back(NextRequest(display_));
    }
    XKeyboardControl control{};
    control.key = keycode;
    control.auto_repeat_mode = mode;
    XChangeKeyboardControl(display_, KBKey | KBAutoRepeatMode, &control);
    // Example: keycode 38 is bit 6 (38 % 8) of byte 4 (38 / 8).
    const auto bit = static_cast<std::uint8_t>(1u << (keycode % kBitsPerByte));
    if (mode == AutoRepeatModeOn) {
        perKey_[keycode / kBitsPerByte] |= bit;
    } else {
        perKey_[keycode / kBitsPerByte] &= static_cast<std::uint8_t>(~bit);
    }
}

bool XAutoRepeat::repeats(KeyCode keycode) const {
    return ((perKey_[keycode / kBitsPerByte] >> (keycode % kBitsPerByte)) & 1) != 0;
}

}  // namespace vnl::x11
