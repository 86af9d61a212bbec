/*
 * Builds the install paths. forUser finds the Helpers folder beside the running program through
 * /proc/self/exe and derives each destination from the XDG data, config and state folders. usable
 * tells whether those destinations came out absolute.
 */
#include "app/shell/install/InstallLocations.h"

#include "platform/prefs/XdgFolders.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;

constexpr char kHelpersFolder[] = "Helpers";
constexpr char kOwnProgram[] = "/proc/self/exe";

}  // namespace

InstallLocations InstallLocations::forUser() {
    std::error_code error;
    const fs::path program = fs::read_symlink(kOwnProgram, error);
    // When the link cannot be read, "Helpers" stays relative and so resolves against the current
    // directory.
    return forUser(error ? fs::path(kHelpersFolder) : program.parent_path() / kHelpersFolder);
}

InstallLocations InstallLocations::forUser(std::filesystem::path helpers) {
    const fs::path data = prefs::XdgFolders::dataHome();
    InstallLocations locations;
    locations.helpers = std::move(helpers);
    locations.driversFolder = data / "vnl" / "MIDI Drivers";
    locations.supportParent = data;
    locations.autostartFolder = fs::path(prefs::XdgFolders::configHome()) / "autostart";
    locations.applicationsFolder = data / "applications";
    locations.shellExtensionsFolder = data / "gnome-shell" / "extensions";
    locations.logFolder = fs::path(prefs::XdgFolders::stateHome()) / "vnl";
    return locations;
}

bool InstallLocations::usable() const {
    // helpers and shellExtensionsFolder are not part of this test.
    return driversFolder.is_absolute() && supportParent.is_absolute() &&
           autostartFolder.is_absolute() && applicationsFolder.is_absolute() &&
           logFolder.is_absolute();
}

std::filesystem::path InstallLocations::infoDictionaryOf(const std::filesystem::path& component) {
    fs::path info = component;
    // Example: "Helpers/driver.plugin" gives "Helpers/driver.plist"; a name without an extension
    // gets ".plist" appended.
    info.replace_extension(".plist");
    return info;
}

}  // namespace vnl::shell
