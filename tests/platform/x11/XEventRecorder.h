#pragma once
// A small X client for tests: one window over the whole screen with the
// keyboard focus, recording the key, button and motion events it receives.

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace vnl::x11::test {

class XEventRecorder {
  public:
    struct Seen {
        int type = 0;
        KeySym keysym = NoSymbol;  // key events
        unsigned int state = 0;    // modifiers and buttons before the event
        unsigned int button = 0;   // button events
        int x = 0;                 // root coordinates
        int y = 0;
    };

    explicit XEventRecorder(const std::string& display);
    ~XEventRecorder();
    XEventRecorder(const XEventRecorder&) = delete;
    XEventRecorder& operator=(const XEventRecorder&) = delete;

    bool ok() const { return window_ != 0; }
    Display* display() const { return display_; }

    // Everything received since the last call. The round trip first makes sure
    // that the events of requests another client has already synced are here.
    std::vector<Seen> take();

    struct Pointer {
        int x = 0;
        int y = 0;
        unsigned int state = 0;  // modifiers and buttons down
    };

    // What the server holds down and where the pointer is, asked afresh.
    std::vector<int> keycodesDown() const;
    Pointer pointer() const;

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

}  // namespace vnl::x11::test
