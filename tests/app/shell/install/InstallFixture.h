#pragma once
// A private world for the installer: its own XDG data, config, state and
// runtime folders, and a Helpers folder with a driver plug-in (its version
// in its information dictionary), the support folder (a stand-in agent that
// idles until stopped, the real launcher, a language file), the login
// item's template and the application's desktop entry. What the tests start from the support folder is stopped
// at the end, and a MIDI server they leave running is asked to quit.

#include <gtest/gtest.h>

#include <signal.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/shell/ProductNames.h"
#include "app/shell/install/InstallLocations.h"
#include "app/shell/install/KWinInputGrant.h"
#include "app/shell/install/SupportApplications.h"
#include "platform/midi/ServerControl.h"
#include "platform/prefs/FileDomain.h"
#include "platform/workspace/ProcessTable.h"
#include "tests/app/surface/kit/QtTestEnvironment.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::shell::test {

namespace fs = std::filesystem;

inline constexpr char kDriver[] = "TesselEthernetMIDIDriver.so";
inline constexpr char kDriverInfo[] = "TesselEthernetMIDIDriver.plist";

inline ProductNames productNames() {
    return {"tesselEthernet",   "Tessel Ethernet", kDriver,          "TesselBackground",
            "TesselBackground", "TesselLauncher",  "TesselLauncher", "Tessel uninstaller"};
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::trunc) << text;
}

inline std::string infoWithVersion(const std::string& version) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleVersion</key><string>" +
           version + "</string></dict></plist>\n";
}

// Runs Qt's events until the condition holds; false when it still does not after the limit.
template <typename Predicate>
bool processUntil(Predicate done, std::chrono::milliseconds limit = vnl::test::kEventBound) {
    return vnl::test::eventually(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            return done();
        },
        limit);
}

class InstallFixture : public ::testing::Test {
  protected:
    InstallFixture() {
        std::string pattern = (fs::temp_directory_path() / "vnl-install-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        root = pattern;
        fs::create_directories(root / "run");
        fs::permissions(root / "run", fs::perms::owner_all);
        for (auto [name, folder] : {std::pair{"XDG_DATA_HOME", "data"},
                                    {"XDG_CONFIG_HOME", "config"},
                                    {"XDG_STATE_HOME", "state"},
                                    {"XDG_RUNTIME_DIR", "run"}}) {
            environment.push_back(
                std::make_unique<vnl::test::ScopedEnv>(name, (root / folder).string()));
        }
        environment.push_back(std::make_unique<vnl::test::ScopedEnv>("JACK_NO_START_SERVER", "1"));
        environment.push_back(std::make_unique<vnl::test::ScopedEnv>(
            "JACK_DEFAULT_SERVER", "vnl-none-" + std::to_string(getpid())));
        defaults = prefs::FileDomain::open("com.varnel.TesselQV");
        locations = InstallLocations::forUser(root / "helpers");
        makeHelpers("2.0");
    }

    ~InstallFixture() override {
        stopSupportPrograms();
        if (midiServerStarted) {
            midi::ServerControl::quit(std::chrono::seconds(5));
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    void makeHelpers(const std::string& driverVersion) {
        const fs::path helpers = locations.helpers;
        writeFile(helpers / kDriver, "driver " + driverVersion);
        writeFile(helpers / kDriverInfo, infoWithVersion(driverVersion));
        fs::create_directories(helpers / "Varnel");
        fs::copy_file(VNL_IDLE_PROGRAM, helpers / "Varnel/TesselBackground",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(VNL_LAUNCHER_PROGRAM, helpers / "Varnel/TesselLauncher",
                      fs::copy_options::overwrite_existing);
        writeFile(helpers / "Varnel/en.plist", "<plist version=\"1.0\"><dict/></plist>\n");
        fs::copy_file(VNL_LOGIN_ITEM_TEMPLATE, helpers / "TesselLauncher.desktop.in",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(VNL_KWIN_GRANT_TEMPLATE, helpers / KWinInputGrant::kTemplate,
                      fs::copy_options::overwrite_existing);
        fs::copy_file(VNL_DESKTOP_ENTRY, helpers / InstallLocations::kDesktopEntry,
                      fs::copy_options::overwrite_existing);
    }

    // An installation as the installer leaves it, at that driver version.
    void installByHand(const std::string& driverVersion) {
        writeFile(locations.driversFolder / kDriver, "driver " + driverVersion);
        writeFile(locations.driversFolder / kDriverInfo, infoWithVersion(driverVersion));
        fs::create_directories(locations.supportFolder());
        fs::copy(locations.helpers / "Varnel", locations.supportFolder(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(locations.applicationsFolder);
        fs::copy_file(locations.helpers / InstallLocations::kDesktopEntry, locations.desktopEntry(),
                      fs::copy_options::overwrite_existing);
    }

    fs::path installedAgent() const { return locations.supportFolder() / "TesselBackground"; }

    // Starts the installed agent by hand.
    void startAgent() {
        std::error_code error;
        const pid_t pid = SupportApplications::launch(installedAgent(), error);
        ASSERT_FALSE(error) << error.message();
        ASSERT_TRUE(processUntil(
            [&] { return !SupportApplications::processesRunning(installedAgent()).empty(); }));
        started.push_back(pid);
    }

    // Every program of ours that runs from this world, also one whose file
    // is gone, by the executable's path.
    std::vector<pid_t> programsUnderRoot() const {
        std::vector<pid_t> pids;
        for (const auto& process : workspace::ProcessTable().ownProcesses()) {
            if (process.executable.string().starts_with(root.string() + "/")) {
                pids.push_back(process.pid);
            }
        }
        return pids;
    }

    void stopSupportPrograms() {
        const std::vector<pid_t> running = programsUnderRoot();
        for (pid_t pid : running) {
            ::kill(pid, SIGTERM);
        }
        for (pid_t pid : running) {
            vnl::test::eventually([pid] { return !SupportApplications::alive(pid); });
        }
        SupportApplications::kill(running);
        for (pid_t pid : started) {
            SupportApplications::alive(pid);  // reaps our own children
        }
    }

    fs::path root;
    std::vector<std::unique_ptr<vnl::test::ScopedEnv>> environment;
    std::unique_ptr<prefs::FileDomain> defaults;
    InstallLocations locations;
    std::vector<pid_t> started;
    bool midiServerStarted = false;
    // Ends a server that came up after the test gave up on it.
    test_support::DetachedChildren detachedServers;
};

}  // namespace vnl::shell::test
