// TesselQV on a Wayland session: a headless sway with XWayland, run by an
// unprivileged user as a desktop session is, and TesselQV started by that
// user as a session starts it (no platform chosen). Where the session has an
// X display (XWayland) TesselQV runs there; sway puts X windows where it
// likes, and the places the user left the windows at stay stored. Where it
// has none, TesselQV runs on Wayland, where no window is told where it
// stands, and the stored places stay too.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/plist/Value.h"
#include "platform/prefs/FileDomain.h"
#include "tests/app/session/WindowNames.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/ChildProcess.h"

namespace vnl::app {
namespace wayland_session_keeps_the_places_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::eventually;

// The session's user: sway refuses to run as root.
constexpr char kSessionUser[] = "65534";
constexpr uid_t kSessionUid = 65534;
constexpr auto kStartLimit = vnl::test::kStartBound;
constexpr char kDomain[] = "com.varnel.TesselQV";

struct Stored {
    const char* key;
    const char* place;
};
// Odd places, apart from where sway puts windows.
constexpr Stored kPlaces[] = {{"NSWindow Frame VNLMainWindPos", "41 37"},
                              {kInspectorPlaceKey, "1097 89"}};

std::string contentsOf(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A folder the session's user owns, gone at the end.
fs::path makeSessionFolder() {
    std::string pattern = (fs::temp_directory_path() / "vnl-wayland-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return {};
    }
    const fs::path dir = pattern;
    for (const char* sub : {"home", "sway-runtime", "runtime", "config", "data", "state"}) {
        fs::create_directory(dir / sub);
    }
    fs::permissions(dir / "sway-runtime", fs::perms::owner_all);
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    std::ofstream(dir / "sway.cfg") << "xwayland force\n"
                                       "output HEADLESS-1 resolution 1600x1000\n";
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        ::chown(entry.path().c_str(), kSessionUid, kSessionUid);
    }
    ::chown(dir.c_str(), kSessionUid, kSessionUid);
    return dir;
}

// A program run by the session's user with only `environment`.
std::vector<std::string> asTheSessionUser(const std::vector<std::string>& environment,
                                          const std::vector<std::string>& program) {
    std::vector<std::string> argv = {"setpriv", std::string("--reuid=") + kSessionUser,
                                     std::string("--regid=") + kSessionUser, "--clear-groups",
                                     "env", "-i", "PATH=/usr/bin:/bin"};
    argv.insert(argv.end(), environment.begin(), environment.end());
    argv.insert(argv.end(), program.begin(), program.end());
    return argv;
}

// sway on no screen (wlroots' headless backend) with XWayland.
class HeadlessSway {
  public:
    explicit HeadlessSway(const fs::path& dir)
        : dir_(dir),
          process_(std::make_unique<ChildProcess>(
              asTheSessionUser({"HOME=" + (dir / "home").string(),
                                "XDG_RUNTIME_DIR=" + (dir / "sway-runtime").string(),
                                "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                                "WLR_LIBINPUT_NO_DEVICES=1"},
                               {"sway", "-d", "-c", (dir / "sway.cfg").string()}),
              std::vector<int>{}, (dir / "sway.log").string())) {
        const std::regex xwayland("Starting Xwayland on (:[0-9]+)");
        ready_ = process_->started() && eventually(
                                            [&] {
                                                const std::string log = contentsOf(dir_ / "sway.log");
                                                std::smatch found;
                                                if (std::regex_search(log, found, xwayland)) {
                                                    display_ = found[1];
                                                }
                                                return !display_.empty() &&
                                                       log.find("Xserver is ready") !=
                                                           std::string::npos &&
                                                       fs::exists(socket());
                                            },
                                            kStartLimit);
    }

    bool ready() const { return ready_; }
    std::string socket() const { return (dir_ / "sway-runtime" / "wayland-1").string(); }
    const std::string& xDisplay() const { return display_; }
    std::string log() const { return contentsOf(dir_ / "sway.log"); }

    // sway's tree of outputs and windows (swaymsg -t get_tree), as JSON.
    std::string tree() const {
        fs::path ipc;
        for (const auto& entry : fs::directory_iterator(dir_ / "sway-runtime")) {
            if (entry.path().filename().string().rfind("sway-ipc.", 0) == 0) {
                ipc = entry.path();
            }
        }
        const fs::path out = dir_ / "tree.json";
        std::string command;
        for (const std::string& word :
             asTheSessionUser({"SWAYSOCK=" + ipc.string()}, {"swaymsg", "-t", "get_tree"})) {
            command += "'" + word + "' ";
        }
        command += "> '" + out.string() + "' 2>/dev/null";
        return !ipc.empty() && std::system(command.c_str()) == 0 ? contentsOf(out) : "";
    }

  private:
    fs::path dir_;
    std::unique_ptr<ChildProcess> process_;
    std::string display_;
    bool ready_ = false;
};

class WaylandSessionKeepsThePlacesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (::geteuid() != 0 || !ChildProcess::onPath("sway") ||
            !ChildProcess::onPath("Xwayland") || !ChildProcess::onPath("setpriv")) {
            return;
        }
        dir_ = new fs::path(makeSessionFolder());
        sway_ = new HeadlessSway(*dir_);
    }
    static void TearDownTestSuite() {
        delete sway_;
        sway_ = nullptr;
        if (dir_) {
            std::error_code ignored;
            fs::remove_all(*dir_, ignored);
        }
        delete dir_;
        dir_ = nullptr;
    }

    void SetUp() override {
        if (!sway_) {
            GTEST_SKIP() << "needs root, sway, Xwayland and setpriv";
        }
        ASSERT_TRUE(sway_->ready()) << "sway did not come up:\n" << sway_->log();
        fs::remove(*dir_ / "TesselQV.err");
        for (const Stored& stored : kPlaces) {
            ASSERT_TRUE(prefs::FileDomain::open(kDomain)->setValue(stored.key,
                                                                  plist::Value(stored.place)));
        }
        // The settings file and the lock its writes share, as the user's.
        for (const auto& entry : fs::directory_iterator(*dir_ / "config")) {
            ::chown(entry.path().c_str(), kSessionUid, kSessionUid);
        }
    }

    // TesselQV as the session starts it: no platform chosen, no session bus
    // (none is needed here).
    void startApplication(bool withXWayland) {
        std::vector<std::string> environment = {
            "HOME=" + (*dir_ / "home").string(),
            "XDG_CONFIG_HOME=" + (*dir_ / "config").string(),
            "XDG_DATA_HOME=" + (*dir_ / "data").string(),
            "XDG_STATE_HOME=" + (*dir_ / "state").string(),
            "XDG_RUNTIME_DIR=" + (*dir_ / "runtime").string(),
            "WAYLAND_DISPLAY=" + sway_->socket(),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (*dir_ / "no-bus").string(),
            "VNL_LOG_TO_STDERR=1"};
        if (withXWayland) {
            environment.push_back("DISPLAY=" + sway_->xDisplay());
        } else {
            // Qt's Wayland platform and libwayland-client leave their
            // connection's objects at the end (outside this suite's code).
            environment.push_back("ASAN_OPTIONS=detect_leaks=0");
        }
        application_ = std::make_unique<ChildProcess>(
            asTheSessionUser(environment, {VNL_TESSELQV}), std::vector<int>{},
            (*dir_ / "TesselQV.err").string());
        ASSERT_TRUE(application_->started());
    }

    std::string whatItWrote() const { return contentsOf(*dir_ / "TesselQV.err"); }

    bool wrote(const std::string& text) const {
        return whatItWrote().find(text) != std::string::npos;
    }

    // Quits as a session's end does; the model and places are stored then.
    void quitApplication() {
        EXPECT_EQ(application_->stop(kStartLimit), 0)
            << "TesselQV did not quit cleanly:\n"
            << whatItWrote();
        application_.reset();
    }

    void expectThePlacesStored() {
        const auto domain = prefs::FileDomain::open(kDomain);
        for (const Stored& stored : kPlaces) {
            const auto value = domain->value(stored.key);
            const std::string* text = value ? value->string() : nullptr;
            EXPECT_EQ(text ? *text : std::string("nothing"), stored.place)
                << stored.key << "\n"
                << whatItWrote();
        }
    }

    test::ScopedEnv config_{"XDG_CONFIG_HOME",
                            dir_ ? std::optional((*dir_ / "config").string()) : std::nullopt};
    std::unique_ptr<ChildProcess> application_;
    static fs::path* dir_;
    static HeadlessSway* sway_;
};

fs::path* WaylandSessionKeepsThePlacesTest::dir_ = nullptr;
HeadlessSway* WaylandSessionKeepsThePlacesTest::sway_ = nullptr;

TEST_F(WaylandSessionKeepsThePlacesTest, WithXWaylandItRunsThereAndSwaysPlacesAreNotStored) {
    ASSERT_NO_FATAL_FAILURE(startApplication(true));
    // sway floats both windows in the middle of the screen.
    ASSERT_TRUE(eventually(
        [&] {
            return wrote("the window manager put the window \"VNLMainWindPos\"") &&
                   wrote("the window manager put the window \"VNLInsPos\"");
        },
        kStartLimit))
        << whatItWrote();
    EXPECT_TRUE(wrote("TesselQV runs on X11 through XWayland")) << whatItWrote();
    quitApplication();
    expectThePlacesStored();
}

TEST_F(WaylandSessionKeepsThePlacesTest, WithoutAnXDisplayItRunsOnWaylandAndStoresNoPlace) {
    ASSERT_NO_FATAL_FAILURE(startApplication(false));
    // Its windows, as sway lists them (Wayland windows by their app_id).
    std::string tree;
    ASSERT_TRUE(eventually(
        [&] {
            tree = sway_->tree();
            return tree.find("\"app_id\": \"TesselQV\"") != std::string::npos &&
                   tree.find("\"name\": \"Inspector: ") != std::string::npos;
        },
        kStartLimit))
        << tree << "\n"
        << whatItWrote();
    EXPECT_TRUE(wrote("TesselQV runs on Wayland")) << whatItWrote();
    quitApplication();
    expectThePlacesStored();
}

}  // namespace
}  // namespace wayland_session_keeps_the_places_test
}  // namespace vnl::app
