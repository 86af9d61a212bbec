#pragma once
// Installs our GNOME Shell extension for the user, the one way both
// installers (scripts/run's install step and TesselQV's) do it.
//
// The extension comes in one folder per generation of GNOME Shell, named
// after the first version it serves ("43": the legacy importer's, "45": ES
// modules); the one for the GNOME Shell installed goes into the user's
// extensions folder, each file written beside its place and renamed into
// it. Beside it goes the list of the suite's programs the extension answers
// (`callers`, one absolute path a line): the programs of this installation
// are added to those of another that still exist (a simulated suite and the
// user's own). The settings then enable it as GNOME's own tools do, and the
// shell of this session, where one runs on Wayland, says what it makes of
// it, which the user is told in plain words with what to do.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vnl::gnome {

class ShellExtensionInstaller {
  public:
    static constexpr const char* kCallersFile = "callers";
    // As many as the extension reads.
    static constexpr std::size_t kMaxCallers = 64;
    // How long a shell that runs is given to turn the extension on once the
    // settings enable it; it takes milliseconds.
    static constexpr std::chrono::seconds kStartWait{5};
    static constexpr std::chrono::milliseconds kStartPoll{100};

    struct Request {
        // One folder per generation of the extension.
        std::filesystem::path variants;
        // The user's GNOME Shell extensions folder.
        std::filesystem::path extensions;
        // The suite's programs the extension answers: absolute paths.
        std::vector<std::filesystem::path> callers;
        // The major version of the GNOME Shell installed
        // (ShellExtensionSwitch::installedVersion()); nothing when it did not
        // tell.
        std::optional<int> shellVersion;
        // A Wayland session, where the extension is needed now and the
        // running shell is asked about it.
        bool wayland = false;
        // Empty for the user's session bus.
        std::string busAddress;
    };

    struct Outcome {
        // What was done, a line each.
        std::vector<std::string> done;
        // What the user must know, and do, a line each.
        std::vector<std::string> notes;
    };

    static Outcome install(const Request& request);

    // The folder of the generation that serves the shell's version: the one
    // named after the highest first version not above it.
    static std::optional<std::filesystem::path> variantFor(const std::filesystem::path& variants,
                                                           int shellVersion);

    // The list of callers with the programs added after those it has; at
    // most kMaxCallers, the newest kept.
    static std::string withCallers(std::string_view listed,
                                   const std::vector<std::filesystem::path>& programs);
};

}  // namespace vnl::gnome
