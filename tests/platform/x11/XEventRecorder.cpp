/*
 * A test client that opens its own connection and maps a root-sized window listening for key,
 * button and motion events, then gives it the input focus. take() drains the connection's queue
 * into Seen records, while keycodesDown() and pointer() ask the server for its current state. The
 * other methods use display_ without checking it, so ok() must be true before they are called.
 */
#include "XEventRecorder.h"

namespace vnl::x11::test {

XEventRecorder::XEventRecorder(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    // On failure window_ stays 0, so ok() is false and the destructor has nothing to close.
    if (display_ == nullptr) {
        return;
    }
    Window root = DefaultRootWindow(display_);
    window_ = XCreateSimpleWindow(display_, root, 0, 0, DisplayWidth(display_, 0),
                                  DisplayHeight(display_, 0), 0, 0, 0);
    XSelectInput(
        display_, window_,
        KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask);
    XMapWindow(display_, window_);
    // No window manager: the window is viewable once the map request is done.
    XSync(display_, False);
    // Focus comes only after the map has been synced, because the server refuses focus for a
    // window that is not yet viewable.
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
}

XEventRecorder::~XEventRecorder() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

std::vector<XEventRecorder::Seen> XEventRecorder::take() {
    std::vector<Seen> seen;
    // The round trip makes the server deliver the events of requests processed so far before the
    // queue is drained.
    XSync(display_, False);
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        switch (event.type) {
            // Updates Xlib's keyboard map so that later keysym lookups use the server's current
            // map.
            case MappingNotify:
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            case KeyPress:
            case KeyRelease:
                // Index 0 takes the keysym without Shift.
                seen.push_back({event.type, XLookupKeysym(&event.xkey, 0), event.xkey.state, 0,
                                event.xkey.x_root, event.xkey.y_root});
                break;
            case ButtonPress:
            case ButtonRelease:
                seen.push_back({event.type, NoSymbol, event.xbutton.state, event.xbutton.button,
                                event.xbutton.x_root, event.xbutton.y_root});
                break;
            case MotionNotify:
                seen.push_back({event.type, NoSymbol, event.xmotion.state, 0, event.xmotion.x_root,
                                event.xmotion.y_root});
                break;
            default:
                break;
        }
    }
    return seen;
}

// The keymap is 32 bytes, one bit per keycode: keycode 38, for example, is bit 6 of byte 4.
std::vector<int> XEventRecorder::keycodesDown() const {
    char keys[32];
    XQueryKeymap(display_, keys);
    std::vector<int> down;
    for (int keycode = 0; keycode < 256; ++keycode) {
        if ((keys[keycode / 8] >> (keycode % 8)) & 1) {
            down.push_back(keycode);
        }
    }
    return down;
}

XEventRecorder::Pointer XEventRecorder::pointer() const {
    Pointer pointer;
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    // The pointer's root coordinates and modifier/button state go into the result; the child
    // window and window-relative coordinates are discarded.
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &pointer.x, &pointer.y,
                  &windowX, &windowY, &pointer.state);
    return pointer;
}

}  // namespace vnl::x11::test
