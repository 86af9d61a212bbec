#pragma once
// A connection to an X display that never ends the process.
//
// Xlib ends the program when the server goes away (logout, a crashed X
// server). The processes that use X here host other work that must go on, so
// a lost connection only marks this one dead; every later use sees alive()
// false and does without. Connections of other code keep the handler they
// had.

#include <X11/Xlib.h>

#include <string>
#include <string_view>

namespace vnl::x11 {

class XDisplayConnection {
  public:
    // An empty name means $DISPLAY. Failure to open, and a later loss, is
    // logged here once, as "<user>: ...; <consequence>" (user "events",
    // consequence "keyboard and mouse events are dropped").
    XDisplayConnection(std::string_view name, std::string_view user, std::string_view consequence);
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
    std::string user_;
    std::string consequence_;
    Display* display_ = nullptr;
    bool lost_ = false;
};

}  // namespace vnl::x11
