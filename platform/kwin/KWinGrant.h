#pragma once
// KWin's grant of its privileged interfaces: KWin offers fake input, the
// window list and the keyboard's lock state only to a program whose installed
// desktop entry (the one whose Exec is the program's executable) names them
// in X-KDE-Wayland-Interfaces.
// The installer writes such entries; this tells, in plain words, what a
// program without one loses and how to set it up.

#include <string>
#include <string_view>

namespace vnl::wayland {
class WaylandConnection;
}

namespace vnl::kwin {

class KWinGrant {
  public:
    static constexpr std::string_view kFakeInput = "org_kde_kwin_fake_input";
    static constexpr std::string_view kWindowManagement = "org_kde_plasma_window_management";
    // Optional: the state of Caps Lock and Num Lock, which the keys of some
    // levels depend on.
    static constexpr std::string_view kKeyState = "org_kde_kwin_keystate";
    static constexpr std::string_view kInterfacesKey = "X-KDE-Wayland-Interfaces";

    // Empty when the compositor offers `interface` to this program; otherwise
    // why not: another compositor, or KWin without the grant (then also what
    // is lost and how to set it up).
    static std::string refusal(const wayland::WaylandConnection& connection,
                               std::string_view interface);

    // This program's executable, as KWin finds it.
    static std::string executablePath();
};

}  // namespace vnl::kwin
