#pragma once
// Turns our GNOME Shell extension on for the user, as an installer does once
// it has put the extension's files into
// $XDG_DATA_HOME/gnome-shell/extensions/<uuid>/.
//
// A shell enables only extensions it found at login, so a new one is added
// to the user's setting (org.gnome.shell enabled-extensions, through the
// gsettings tool, whatever backend the user's GLib uses) and runs from the
// next login on; the shell that runs now says whether it runs it already.
// Disabling takes it out of that setting again.
// Each step has a deadline.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vnl::gnome {

class ShellExtensionSwitch {
  public:
    static constexpr std::chrono::seconds kStepDeadline{5};

    enum class State {
        Running,     // the shell of this session runs it
        NeedsLogin,  // a shell runs, but not the extension
        NoShell,     // no GNOME Shell answers on the session bus
    };

    // Whether GNOME Shell is installed (on PATH): elsewhere the extension
    // has nothing to do.
    static bool shellInstalled();

    // Nothing once the setting names the extension; else why not, in words
    // that say what to do instead.
    static std::optional<std::string> enable(std::string_view uuid);

    // Takes the extension out of the user's setting, as an uninstaller does
    // with its files; nothing once the setting no longer names it, else why.
    static std::optional<std::string> disable(std::string_view uuid);

    // busAddress: empty for the user's session bus.
    static State state(std::string_view uuid, std::string_view busAddress = {});
};

}  // namespace vnl::gnome
