#pragma once
// Catches the X protocol errors of one display while it lives.
//
// Xlib's default error handler ends the process. A request whose outcome the
// caller needs runs inside a trap, which waits for the server's answer; the
// errors of requests sent without waiting (synthetic events) are logged by
// their XDisplayConnection instead. The trap sits in front of the handler it
// found and hands that handler the errors of other displays.

#include <X11/Xlib.h>

namespace vnl::x11 {

class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display);
    // Waits for the server's answers, so no error of this trap's requests
    // reaches the handler outside.
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far. The first
    // error code seen since the trap was set, 0 when there was none.
    int sync();

    // Whether a trap of the calling thread holds the display's errors.
    static bool catches(Display* display);

  private:
    static int handle(Display* display, XErrorEvent* error);

    Display* display_;
    XErrorHandler previous_;
    XErrorTrap* outer_;
    int firstError_ = 0;
};

}  // namespace vnl::x11
