/*
 * Decides whether the installation is usable through tests on the paths of InstallLocations. A
 * file's version is the CFBundleVersion of the plist beside it, compared with VersionComparison.
 * The agent must also be running as a process of this user. Each failing test logs why.
 */
#include "app/shell/install/InstallationCheck.h"

#include "app/resources/AppInfo.h"
#include "app/shell/install/SupportApplications.h"
#include "app/shell/install/VersionComparison.h"
#include "platform/log/Log.h"
#include "platform/midi/ServerControl.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;

constexpr char kVersionKey[] = "CFBundleVersion";

}  // namespace

InstallationCheck::InstallationCheck(InstallLocations locations, std::string driver,
                                     std::string bgApp)
    : locations_(std::move(locations)), driver_(std::move(driver)), bgApp_(std::move(bgApp)) {}

bool InstallationCheck::validInstallation() const {
    // The && chain stops at the first failing test. So only that failure is logged, and the
    // process scan of testBackgroundApp runs only when every file test passed.
    return testComponent(driver_, locations_.driversFolder, false) &&
           testComponent(InstallLocations::kSupportFolderName, locations_.supportParent, true) &&
           testComponent(InstallLocations::kDesktopEntry, locations_.applicationsFolder, true) &&
           testMidiServer() && testBackgroundApp();
}

std::optional<std::string> InstallationCheck::bundleVersion(const fs::path& component) {
    std::error_code error;
    const fs::path info = InstallLocations::infoDictionaryOf(component);
    // On an error is_regular_file is false, so an unreadable dictionary counts as having none.
    if (!fs::is_regular_file(info, error)) {
        return std::nullopt;
    }
    const plist::Dict dictionary = app::AppInfo::readDictionary(info.c_str());
    const plist::Value* version = dictionary.find(kVersionKey);
    // Nothing when the key is missing or its value is not a string.
    return version && version->string() ? std::optional(*version->string()) : std::nullopt;
}

bool InstallationCheck::testComponent(const std::string& name, const fs::path& folder,
                                      bool isDirectory) const {
    std::error_code error;
    const fs::path installed = folder / name;
    // An error from exists also counts as not installed.
    if (!fs::exists(installed, error)) {
        log::info("installation check: %s is not installed", installed.c_str());
        return false;
    }
    // Folders get no version check.
    if (isDirectory) {
        return true;
    }
    // The carried copy sits directly in Helpers under the same name.
    const fs::path carried = locations_.helpers / name;
    if (!fs::is_regular_file(carried, error)) {
        log::error("installation check: the application carries no %s (looked in %s)", name.c_str(),
                   locations_.helpers.c_str());
        return false;
    }
    // Without its information dictionary a copy's version is unknown: one put
    // there by hand, or left half-installed, is replaced.
    for (const fs::path& copy : {installed, carried}) {
        if (!fs::is_regular_file(InstallLocations::infoDictionaryOf(copy), error)) {
            log::info("installation check: %s has no version file", copy.c_str());
            return false;
        }
    }
    const std::optional<std::string> installedVersion = bundleVersion(installed);
    const std::optional<std::string> carriedVersion = bundleVersion(carried);
    // Reached only when both dictionaries exist. A missing version here means a dictionary without
    // a string CFBundleVersion, which passes.
    if (!installedVersion || !carriedVersion) {
        return true;
    }
    // Only a strictly older installed copy fails; an equal or newer one is kept.
    if (VersionComparison::compareVersionString(*installedVersion, *carriedVersion) < 0) {
        log::info("installation check: %s is version %s, the application carries %s",
                  installed.c_str(), installedVersion->c_str(), carriedVersion->c_str());
        return false;
    }
    return true;
}

bool InstallationCheck::testBackgroundApp() const {
    const fs::path agent = locations_.supportFolder() / bgApp_;
    std::error_code error;
    if (!fs::is_regular_file(agent, error)) {
        log::info("installation check: no agent at %s", agent.c_str());
        return false;
    }
    // Matching is by the agent's full path, so a copy running from another folder does not count.
    if (SupportApplications::processesRunning(agent).empty()) {
        log::info("installation check: %s is installed but does not run", agent.c_str());
        return false;
    }
    return true;
}

// A support folder installed before the agent started the MIDI server has
// none beside the agent.
bool InstallationCheck::testMidiServer() const {
    std::error_code error;
    // Passes when the application carries no server, so there is nothing to expect. Also passes
    // when the installed copy is there. An error from exists reads as false.
    if (!fs::exists(locations_.carriedMidiServer(), error) ||
        fs::exists(locations_.installedMidiServer(), error)) {
        return true;
    }
    log::info("installation check: no MIDI server at %s", locations_.installedMidiServer().c_str());
    return false;
}

// Asks the server itself rather than looking at files.
bool InstallationCheck::isMIDIServerRunning() {
    return midi::ServerControl::running();
}

}  // namespace vnl::shell
