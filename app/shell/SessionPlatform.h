#pragma once
// Which of Qt's platforms TesselQV runs on. On a Wayland session that also
// runs XWayland the application takes X11 (XWayland): there it places its
// windows where they were left and the driver sees it in front, as on an X11
// session; Qt alone would take Wayland whenever it can. A platform the user
// chose (QT_QPA_PLATFORM) stays. Where only Wayland is reachable, it runs on
// Wayland, where a window is neither placed by the application nor told
// where it stands: the places stored stay as they are.

#include <optional>
#include <string>
#include <string_view>

namespace vnl::shell {

class SessionPlatform {
  public:
    // Sets the platforms for this process's environment; before the
    // application object is made.
    static void choose();
    // Logs what the application runs on and what that means for its
    // windows' places; once the application object is made.
    static void tell();

    // Whether the application can place its windows and read where they
    // stand (not on Wayland).
    static bool placesWindows();
    // Whether it runs on X11 through a Wayland compositor's XWayland, whose
    // window managers (sway's) may place X windows where they like.
    static bool throughXWayland();

  private:
    // What the session offers and the user chose, as the environment says.
    struct Session {
        std::string_view chosen;   // QT_QPA_PLATFORM
        std::string_view wayland;  // WAYLAND_DISPLAY
        std::string_view display;  // DISPLAY
    };

    // The platforms Qt tries in turn, or none where Qt's own choice stands:
    // X11 first on a Wayland session with a DISPLAY, Wayland when that X
    // display cannot be reached.
    static std::optional<std::string> platformsFor(const Session& session);
};

}  // namespace vnl::shell
