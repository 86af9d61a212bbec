// The extension's installation as both installers do it, in private settings
// (a settings file) with no GNOME Shell running, and against a stand-in for
// the shell's Extensions interface: the generation for the shell installed,
// the programs it answers, the settings changed as GNOME's own tools change
// them, the user's switch for all extensions left to the user, and what the
// running shell reports said in plain words with what to do.

#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gnome/ShellExtension.h"
#include "platform/gnome/ShellExtensionInstaller.h"
#include "platform/gnome/ShellExtensionSwitch.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/gnome/PrivateBus.h"
#include "tests/fixtures/servers/ChildProcess.h"

namespace vnl::gnome {
namespace shell_extension_installer_test {

namespace fs = std::filesystem;
using test::ChildProcess;

constexpr std::chrono::seconds kToolLimit{30};
constexpr int kNewestVersion = 49;

// Reads the whole file into a string; a file that cannot be opened gives an empty string, which
// the comparisons below then report as a mismatch.
std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs gsettings and returns its first line of output within kToolLimit, in GVariant text form
// such as "@as []". Because SetUp points GSETTINGS_BACKEND and XDG_CONFIG_HOME at the test's
// folder, this reads only the private keyfile, so call it only between SetUp and TearDown.
std::string setting(const char* key) {
    ChildProcess get({"gsettings", "get", "org.gnome.shell", key}, {STDOUT_FILENO});
    return get.readLine(STDOUT_FILENO, kToolLimit);
}

// The value must be GVariant text, as gsettings parses it; success means the child exited with
// status 0.
bool put(const char* key, const std::string& value) {
    ChildProcess put({"gsettings", "set", "org.gnome.shell", key, value});
    return put.join() == 0;
}

// GNOME Shell's Extensions interface and its version, as far as the installer
// asks: GetExtensionInfo answers with the state set here (none: an extension
// the shell does not know), the first `offAnswers` times with state 2.
class ShellStandIn {
  public:
    // Connects as a client to the given bus, serves both interfaces on /org/gnome/Shell and claims
    // the name org.gnome.Shell. Any failed step returns before the thread starts, which leaves
    // ready() false.
    explicit ShellStandIn(const std::string& address) {
        sd_bus_new(&bus_);
        sd_bus_set_address(bus_, address.c_str());
        sd_bus_set_bus_client(bus_, 1);
        if (sd_bus_start(bus_) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/gnome/Shell",
                                     "org.gnome.Shell.Extensions", kExtensions, this) < 0 ||
            sd_bus_add_object_vtable(bus_, nullptr, "/org/gnome/Shell", "org.gnome.Shell", kShell,
                                     this) < 0 ||
            sd_bus_request_name(bus_, "org.gnome.Shell", 0) < 0) {
            return;
        }
        // The eventfd is the second descriptor serve() polls, so the destructor can wake a poll
        // that would otherwise wait forever.
        stop_ = eventfd(0, EFD_CLOEXEC);
        // Started last, so the serving thread only ever sees a bus that is fully set up.
        thread_ = std::thread([this] { serve(); });
    }
    // The stop signal and join happen only when the thread was started, and the bus is closed
    // after the join, so serve() never touches a closed bus.
    ~ShellStandIn() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
            thread_.join();
            ::close(stop_);
        }
        sd_bus_flush_close_unref(bus_);
    }
    bool ready() const { return thread_.joinable(); }

    // A state of 0 or less makes GetExtensionInfo answer with an empty dictionary; offAnswers is
    // how many of the next answers report state 2 before `state`.
    void report(double state, std::string error, int offAnswers) {
        state_ = state;
        error_ = std::move(error);
        offAnswers_ = offAnswers;
    }

  private:
    // Answers every GetExtensionInfo call the same way, whatever extension is named, using the
    // values the last report() left.
    static int info(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<ShellStandIn*>(userdata);
        sd_bus_message* reply = nullptr;
        sd_bus_message_new_method_return(m, &reply);
        sd_bus_message_open_container(reply, 'a', "{sv}");
        if (self->state_ > 0) {
            // Post-decrement: with report(1, "", 2) the first answer sees 2 > 0 and the second 1 >
            // 0, so both report 2; from the third on the count is 0 or below and the answer is 1.
            const double state = self->offAnswers_-- > 0 ? 2 : self->state_.load();
            sd_bus_message_append(reply, "{sv}", "state", "d", state);
            sd_bus_message_append(reply, "{sv}", "error", "s", self->error_.c_str());
        }
        sd_bus_message_close_container(reply);
        // A null bus sends the reply on the bus the call came from.
        const int r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r;
    }
    // A fixed version, which is why the expected lines in the last test read "GNOME Shell 48.7".
    static int version(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                       sd_bus_error*) {
        return sd_bus_message_append(reply, "s", "48.7");
    }

    // Each pass drains all queued work first, because a message already read into the bus's buffer
    // would not make its descriptor readable again. It then waits on the bus and the stop
    // descriptor with no timeout, and returns only once the stop descriptor is readable.
    void serve() {
        for (;;) {
            while (sd_bus_process(bus_, nullptr) > 0) {
            }
            pollfd fds[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                             {stop_, POLLIN, 0}};
            poll(fds, 2, -1);
            if (fds[1].revents & POLLIN) {
                return;
            }
        }
    }

    static constexpr sd_bus_vtable kExtensions[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("GetExtensionInfo", "s", "a{sv}", info, 0),
        SD_BUS_VTABLE_END,
    };
    static constexpr sd_bus_vtable kShell[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("ShellVersion", "s", version, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_VTABLE_END,
    };

    sd_bus* bus_ = nullptr;
    int stop_ = -1;
    std::thread thread_;
    // Atomic because the test thread writes these and the serving thread reads them.
    std::atomic<double> state_{0};
    std::string error_;
    std::atomic<int> offAnswers_{0};
};

class ShellExtensionInstallerTest : public ::testing::Test {
  protected:
    // Tests skip when there is no shell or gsettings. The keyfile backend under folder_/config
    // keeps every gsettings read and write away from the user's own settings.
    void SetUp() override {
        if (!ShellExtensionSwitch::shellInstalled() || !ChildProcess::onPath("gsettings")) {
            GTEST_SKIP() << "GNOME Shell or gsettings is not installed";
        }
        std::string pattern = (fs::temp_directory_path() / "vnl-extension-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why the pattern is a writable
        // std::string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        config_ =
            std::make_unique<test::ScopedEnv>("XDG_CONFIG_HOME", (folder_ / "config").string());
        keyfile_ = std::make_unique<test::ScopedEnv>("GSETTINGS_BACKEND", "keyfile");
        request_.variants = VNL_SHELL_EXTENSION_VARIANTS;
        request_.extensions = folder_ / "extensions";
        request_.shellVersion = ShellExtensionSwitch::installedVersion();
        // Neither caller path exists on disk.
        for (const char* program : {"midi-server", "TesselBackground"}) {
            request_.callers.push_back(folder_ / "Varnel" / program);
        }
    }

    // Restores the environment before removing the folder the restored variables pointed into.
    void TearDown() override {
        keyfile_.reset();
        config_.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path installed() const { return request_.extensions / shell_extension::kUuid; }

    fs::path folder_;
    std::unique_ptr<test::ScopedEnv> config_;
    std::unique_ptr<test::ScopedEnv> keyfile_;
    ShellExtensionInstaller::Request request_;
};

// As after `gnome-extensions disable`: the list that wins no longer names it.
TEST_F(ShellExtensionInstallerTest, TheSettingsEnableItAsGnomesOwnToolsDo) {
    // The settings before install and the text gsettings must print after it.
    struct Case {
        const char* enabled;
        const char* disabled;
        const char* enabledAfter;
        const char* disabledAfter;
    };
    // The enabled list gains the uuid and the disabled list loses it. An existing entry stays in
    // place, and the new uuid goes after it. In the third case an entry that only contains the
    // uuid inside other text is kept as it is, and it does not count as the uuid.
    const Case cases[] = {
        {"@as []", "@as []", "['tessel-front-window@varnel.com']", "@as []"},
        {"['a@x.org']", "['tessel-front-window@varnel.com', 'b@y.org']",
         "['a@x.org', 'tessel-front-window@varnel.com']", "['b@y.org']"},
        {R"(["x'tessel-front-window@varnel.com'"])", R"(['tessel-front-window@varnel.com'])",
         R"(["x'tessel-front-window@varnel.com'", 'tessel-front-window@varnel.com'])", "@as []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled);
        ASSERT_TRUE(put("enabled-extensions", c.enabled));
        ASSERT_TRUE(put("disabled-extensions", c.disabled));
        // The same folder and settings file carry over from one case to the next; each case sets
        // both lists first.
        const auto outcome = ShellExtensionInstaller::install(request_);
        // The message after << is only built when the check fails, so front() is only read when
        // notes is not empty.
        EXPECT_TRUE(outcome.notes.empty()) << outcome.notes.front();
        EXPECT_EQ(setting("enabled-extensions"), c.enabledAfter);
        EXPECT_EQ(setting("disabled-extensions"), c.disabledAfter);
    }
}

// Turned off by the user, all extensions stay off, and the user is told how
// to turn them on.
TEST_F(ShellExtensionInstallerTest, TheUsersSwitchForAllExtensionsIsTheirs) {
    // The user's switch is on before install, yet the uuid still goes into the enabled list.
    ASSERT_TRUE(put("disable-user-extensions", "true"));
    const auto outcome = ShellExtensionInstaller::install(request_);
    ASSERT_EQ(outcome.notes.size(), 1u);
    EXPECT_NE(outcome.notes.front().find("disable-user-extensions false"), std::string::npos)
        << outcome.notes.front();
    EXPECT_NE(outcome.notes.front().find("Extensions application"), std::string::npos);
    EXPECT_EQ(setting("disable-user-extensions"), "true");
    EXPECT_EQ(setting("enabled-extensions"), "['tessel-front-window@varnel.com']");
}

// Each GNOME Shell gets the generation made for it; the programs of another
// installation stay answered while they exist.
TEST_F(ShellExtensionInstallerTest, TheGenerationForTheShellAndTheSuitesPrograms) {
    struct Case {
        int version;
        const char* generation;
    };
    // Shells 43 and 44 get generation 43, and every version from 45 through kNewestVersion gets
    // 45.
    for (const Case& c :
         {Case{43, "43"}, {44, "43"}, {45, "45"}, {48, "45"}, {kNewestVersion, "45"}}) {
        EXPECT_EQ(ShellExtensionInstaller::variantFor(request_.variants, c.version),
                  fs::path(request_.variants) / c.generation)
            << c.version;
    }
    // Below the oldest generation there is no variant, and install turns this into the note
    // checked at the end.
    EXPECT_EQ(ShellExtensionInstaller::variantFor(request_.variants, 42), std::nullopt);
    // The 45 generation's metadata must list shell "48" among the versions it supports.
    const auto metadata = readText(fs::path(request_.variants) / "45/metadata.json");
    EXPECT_NE(metadata.find(R"("48")"), std::string::npos) << metadata;

    // Stands for a program of another installation, and it exists on disk.
    const fs::path other = folder_ / "other/midi-server";
    fs::create_directories(other.parent_path());
    std::ofstream(other) << "another installation's";
    fs::create_directories(installed());
    // The old callers file holds one path that is gone, one that exists, and one line that is not
    // a path.
    std::ofstream(installed() / ShellExtensionInstaller::kCallersFile)
        << "/gone/midi-server\n"
        << other.string() << "\nnot a path\n";
    request_.shellVersion = 48;
    ShellExtensionInstaller::install(request_);
    EXPECT_EQ(readText(installed() / "extension.js"),
              readText(fs::path(request_.variants) / "45/extension.js"));
    // Of the old lines only the existing file survives. The request's callers follow it in request
    // order, even though neither exists.
    EXPECT_EQ(readText(installed() / ShellExtensionInstaller::kCallersFile),
              other.string() + "\n" + request_.callers[0].string() + "\n" +
                  request_.callers[1].string() + "\n");

    request_.shellVersion = 42;
    const auto tooOld = ShellExtensionInstaller::install(request_);
    ASSERT_EQ(tooOld.notes.size(), 1u);
    EXPECT_NE(tooOld.notes.front().find("GNOME Shell 42 is older"), std::string::npos);
}

// What the shell of this session reports, in the user's words: GNOME's own
// error where it failed, and what to do.
TEST_F(ShellExtensionInstallerTest, WhatTheRunningShellReportsIsSaidWithWhatToDo) {
    // The private bus runs its own dbus-daemon.
    if (!ChildProcess::onPath("dbus-daemon")) {
        GTEST_SKIP() << "dbus-daemon is not installed";
    }
    test::PrivateBus bus(folder_ / "bus");
    ASSERT_TRUE(bus.ready());
    ShellStandIn shell(bus.address());
    ASSERT_TRUE(shell.ready());
    request_.wayland = true;
    request_.busAddress = bus.address();
    // Installed before: the shell could run this very copy.
    ShellExtensionInstaller::install(request_);
    struct Case {
        double state;
        const char* error;
        int offAnswers;
        const char* said;
        bool done;
    };
    // State 1 ends in done, even after two answers of 2, so install asks more than once. State 0
    // gives an empty answer, as for an extension the shell does not know. An unknown state such as
    // 99 advises logging out and in again. State 4 reports the extension out of date, and state 3
    // quotes GNOME's error.
    const Case cases[] = {
        {1, "", 0, "GNOME Shell 48.7 runs the extension", true},
        // Turned on as soon as the shell reads the settings.
        {1, "", 2, "GNOME Shell 48.7 runs the extension", true},
        {0, "", 0, "has not loaded the new extension", false},
        {99, "", 0, "log out and in again", false},
        {4, "", 0, "reports the extension tessel-front-window@varnel.com out of date", false},
        {3, "TypeError: extensionModule.default is not a constructor", 0,
         "(\"TypeError: extensionModule.default is not a constructor\")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        shell.report(c.state, c.error, c.offAnswers);
        const auto outcome = ShellExtensionInstaller::install(request_);
        // A finished install is judged by its last done line and any other by its last note; notes
        // must be empty exactly when the case is done.
        const auto& lines = c.done ? outcome.done : outcome.notes;
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find(c.said), std::string::npos) << lines.back();
        EXPECT_EQ(outcome.notes.empty(), c.done);
    }
}

}  // namespace shell_extension_installer_test
}  // namespace vnl::gnome
