#pragma once
// A connection to an X display that never ends the process.
//
// Xlib ends the program when the server goes away (logout, a crashed X
// server). The process that posts synthetic events hosts other work that must
// go on, so a lost connection only marks this one dead; every later use sees
// alive() false and drops its event. Connections of other code keep the
// handler they had.
//
// Protocol errors that no XErrorTrap of the reading thread catches (those of
// requests sent without waiting for the server, which Xlib reads later) are
// logged, rate-limited, and go no further: the request had no effect and the
// process carries on.

#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace vnl::x11 {

class XDisplayConnection {
  public:
    static constexpr std::string_view kEventsDropped =
        "events: keyboard and mouse events are dropped";

    // An empty name means $DISPLAY. Failure to open is logged here, once, and
    // so is a lost connection, each followed by `withoutDisplay`: what the
    // user loses ("events: keyboard and mouse events are dropped").
    explicit XDisplayConnection(std::string_view name,
                                std::string_view withoutDisplay = kEventsDropped);
    ~XDisplayConnection();
    XDisplayConnection(const XDisplayConnection&) = delete;
    XDisplayConnection& operator=(const XDisplayConnection&) = delete;

    bool alive() const { return display_ != nullptr && !lost_; }
    // nullptr when the display could not be opened.
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

  private:
    static int onIoError(Display* display);
    static void onConnectionLost(Display* display, void* connection);

    std::string name_;
    std::string withoutDisplay_;
    Display* display_ = nullptr;
    bool lost_ = false;
};

}  // namespace vnl::x11
