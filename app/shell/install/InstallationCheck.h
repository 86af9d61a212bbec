#pragma once
// Whether the installed components are usable: the driver plug-in is there
// and not older than the application's copy, the support folder and the
// application's desktop entry exist, and the background agent installed in
// the support folder runs. Processes are read from /proc:
// the agent counts only when a process of this user runs exactly the
// installed program.

#include <filesystem>
#include <optional>
#include <string>

#include "app/shell/install/InstallLocations.h"

namespace vnl::shell {

class InstallationCheck {
  public:
    InstallationCheck(InstallLocations locations, std::string driver, std::string bgApp);

    bool validInstallation() const;
    // `name` in `folder`: for a folder, being there is enough; for a file,
    // both it and the application's copy in Helpers have an information
    // dictionary, and its version is not older than the copy's (a dictionary
    // without a version counts as the same).
    bool testComponent(const std::string& name, const std::filesystem::path& folder,
                       bool isDirectory) const;
    bool testBackgroundApp() const;
    // The MIDI server the agent starts, beside it when the application carries one.
    bool testMidiServer() const;
    static bool isMIDIServerRunning();

    // "CFBundleVersion" of the component's information dictionary, when it
    // has one.
    static std::optional<std::string> bundleVersion(const std::filesystem::path& component);

    const InstallLocations& locations() const { return locations_; }

  private:
    InstallLocations locations_;
    std::string driver_;
    std::string bgApp_;
};

}  // namespace vnl::shell
