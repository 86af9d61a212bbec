#pragma once
// The desktop session the program runs in, found once at start.
//
// A Wayland session is one whose WAYLAND_DISPLAY (an absolute path, or a name
// under XDG_RUNTIME_DIR) reaches a compositor that accepts a connection; the
// session is then told apart by the globals that compositor lists. A
// compositor that accepts but does not list them in time (a busy machine at
// login) makes a Wayland session that has not answered yet: its backends are
// found once it does. Anything else is an X11 session, served by $DISPLAY
// exactly as before Wayland was known here: a WAYLAND_DISPLAY naming no
// compositor is said once and passed over.
// XDG_CURRENT_DESKTOP names the desktop in what the log says, and with the
// globals tells which backends' reasons apply when none serves it.

#include <string>
#include <string_view>
#include <vector>

namespace vnl::desktop {

class DesktopSession {
  public:
    enum class Kind { X11, Wayland };

    struct Environment {
        std::string waylandDisplay;  // WAYLAND_DISPLAY
        std::string display;         // DISPLAY (an X11 session's, or XWayland's)
        std::string runtimeDir;      // XDG_RUNTIME_DIR
        std::string currentDesktop;  // XDG_CURRENT_DESKTOP
        std::string swaySocket;      // SWAYSOCK: sway's IPC, which tells window frames

        static Environment ofProcess();
    };

    static DesktopSession find(const Environment& environment = Environment::ofProcess());
    // A session whose compositor lists these globals; tests of the choice of
    // backends use it.
    static DesktopSession wayland(std::string socket, std::vector<std::string> globals,
                                  Environment environment);
    // A Wayland session whose compositor has not listed its globals yet.
    static DesktopSession unanswered(std::string socket, Environment environment);

    Kind kind() const { return kind_; }
    // The compositor's socket as an absolute path (Wayland only).
    const std::string& waylandSocket() const { return waylandSocket_; }
    // The X display: the session's own, or XWayland's; empty when none.
    const std::string& xDisplay() const { return environment_.display; }
    const std::string& currentDesktop() const { return environment_.currentDesktop; }
    const std::string& swaySocket() const { return environment_.swaySocket; }
    bool offers(std::string_view interface) const;
    // False for a Wayland session whose compositor has not answered yet.
    bool answered() const { return answered_; }
    const Environment& environment() const { return environment_; }
    // The interfaces of the globals the compositor lists.
    const std::vector<std::string>& globals() const { return globals_; }
    // "the Wayland session at /run/user/1000/wayland-1 (sway)", for the log.
    std::string describe() const;

  private:
    Kind kind_ = Kind::X11;
    Environment environment_;
    std::string waylandSocket_;
    std::vector<std::string> globals_;
    bool answered_ = true;
};

}  // namespace vnl::desktop
