#pragma once
// Turns our GNOME Shell extension on and off for the user, as GNOME's own
// tools (gnome-extensions, the Extensions application) do, and asks the shell
// of this session what it makes of it.
//
// Enabling takes the extension out of org.gnome.shell disabled-extensions,
// which wins over the rest, and adds it to enabled-extensions, through the
// gsettings tool, whatever backend the user's GLib uses. A shell that runs
// follows the settings at once for an extension it already knows; one
// installed since the shell started runs from the next login. The user's
// own switch for all extensions (disable-user-extensions) is theirs: it is
// read, never changed. Disabling takes the extension out of
// enabled-extensions, as an uninstaller does with its files.
// Each step has a deadline.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vnl::gnome {

class ShellExtensionSwitch {
  public:
    static constexpr std::chrono::seconds kStepDeadline{5};

    // What the GNOME Shell of this session reports of the extension.
    struct Report {
        enum class State {
            NoShell,    // no GNOME Shell answers on the session bus
            NotLoaded,  // the shell does not know it: installed since the shell started
            Running,
            Off,        // loaded, not running: turned off, or being turned on or off
            OutOfDate,  // not made for the shell's version
            Failed,     // the shell could not start it
        };
        State state = State::NoShell;
        // The shell's own words when it failed.
        std::string error;
        // The running shell's version ("48.7"); empty when it does not say.
        std::string shellVersion;
    };

    // Whether GNOME Shell is installed (on PATH): elsewhere the extension
    // has nothing to do.
    static bool shellInstalled();
    // The major version of the GNOME Shell on PATH (gnome-shell --version),
    // whose next start loads what is installed now; nothing without one.
    static std::optional<int> installedVersion();

    // Nothing once the settings enable the extension; else why not, in words
    // that say what to do instead.
    static std::optional<std::string> enable(std::string_view uuid);

    // False when the user turned all extensions off (disable-user-extensions);
    // nothing when the settings cannot be read.
    static std::optional<bool> userExtensionsAllowed();

    // Nothing once enabled-extensions no longer names the extension, else
    // why.
    static std::optional<std::string> disable(std::string_view uuid);

    // busAddress: empty for the user's session bus.
    static Report report(std::string_view uuid, std::string_view busAddress = {});
};

}  // namespace vnl::gnome
