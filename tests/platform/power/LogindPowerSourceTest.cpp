/*
 * Checks that LogindPowerSource turns PrepareForSleep signals from the bus name
 * org.freedesktop.login1 into WillSleep and HasPoweredOn notices, ignores the same signal from any
 * other sender, and reports a missing system bus only once. The PrivateSystemBus fixture spawns
 * its own dbus-daemon, waits for it to print its address, and points DBUS_SYSTEM_BUS_ADDRESS there
 * before each test makes a source. Tests then open their own sd-bus connections, one of them
 * owning the logind name, emit signals, and wait on a Recorder that collects notices from the
 * source's handler under a mutex.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/power/LogindPowerSource.h"
#include "tests/fixtures/Bounds.h"

// Passed to posix_spawn so the daemon inherits this process's environment.
extern char** environ;

namespace vnl::power {
namespace {

using namespace std::chrono_literals;

// The handler may run on another thread, so every access to the notices goes through the mutex and
// the condition variable wakes waitFor.
class Recorder {
  public:
    PowerSource::Handler handler() {
        return [this](PowerNotice n) {
            std::lock_guard lock(mutex_);
            notices_.push_back(n);
            changed_.notify_all();
        };
    }
    // Returns false if fewer than count notices arrived within the timeout; more than count also
    // satisfies it.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return notices_.size() >= count; });
    }
    std::vector<PowerNotice> notices() {
        std::lock_guard lock(mutex_);
        return notices_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PowerNotice> notices_;
};

// A private dbus-daemon that stands in for the system bus: the source reads
// DBUS_SYSTEM_BUS_ADDRESS, and the test may own "org.freedesktop.login1".
class PrivateSystemBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access("/usr/bin/dbus-daemon", X_OK) != 0) {
            GTEST_SKIP() << "dbus-daemon is not installed";
        }
        // The pid and the test's name keep the folders of concurrent runs and of separate tests
        // apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("vnl-power-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        const auto config = dir_ / "bus.conf";
        // One unix socket inside the test folder, EXTERNAL authentication and a policy that lets
        // any connection own any name, including logind's.
        std::ofstream(config) << "<busconfig><listen>unix:path=" << (dir_ / "bus").string()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow own=\"*\"/><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/></policy></busconfig>";
        startDaemon(config);
        address_ = "unix:path=" + (dir_ / "bus").string();
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    }

    void TearDown() override {
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        // daemon_ stays -1 when SetUp skipped before spawning, and then there is nothing to kill.
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            waitpid(daemon_, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void startDaemon(const std::filesystem::path& config) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The daemon's stdout becomes the pipe, and --print-address=1 writes the address there
        // once it listens.
        posix_spawn_file_actions_adddup2(&actions, ready[1], 1);
        posix_spawn_file_actions_addclose(&actions, ready[0]);
        const std::string configArg = "--config-file=" + config.string();
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()),
                        const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"),
                        nullptr};
        ASSERT_EQ(posix_spawn(&daemon_, "/usr/bin/dbus-daemon", &actions, nullptr, argv, environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        // Closing the parent's write end lets read see EOF if the daemon dies without printing.
        close(ready[1]);
        // The daemon prints its address once it listens.
        char c;
        // Reads to the newline or EOF; the address itself is built from the config rather than
        // read.
        while (read(ready[0], &c, 1) == 1 && c != '\n') {
        }
        close(ready[0]);
    }

    // A bus connection of the test's own, optionally owning logind's name.
    sd_bus* connect(bool ownLogindName) {
        sd_bus* bus = nullptr;
        EXPECT_GE(sd_bus_new(&bus), 0);
        sd_bus_set_address(bus, address_.c_str());
        // Makes the connection a bus client that gets a unique name, which request_name needs.
        sd_bus_set_bus_client(bus, 1);
        EXPECT_GE(sd_bus_start(bus), 0);
        if (ownLogindName) {
            EXPECT_GE(sd_bus_request_name(bus, "org.freedesktop.login1", 0), 0);
        }
        return bus;
    }

    static void emit(sd_bus* bus, bool sleeping) {
        EXPECT_GE(
            sd_bus_emit_signal(bus, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                               "PrepareForSleep", "b", static_cast<int>(sleeping)),
            0);
        // Flushing writes the signal out before the next emit, keeping the order the tests rely
        // on.
        sd_bus_flush(bus);
    }

    std::filesystem::path dir_;
    std::string address_;
    pid_t daemon_ = -1;
};

TEST_F(PrivateSystemBus, PrepareForSleepFromLogindBecomesSleepAndWake) {
    LogindPowerSource source;
    ASSERT_TRUE(source.isListening());
    Recorder recorder;
    source.setHandler(recorder.handler());

    sd_bus* logind = connect(true);
    emit(logind, true);
    emit(logind, false);
    ASSERT_TRUE(recorder.waitFor(2, ::vnl::test::kEventBound));
    EXPECT_EQ(recorder.notices(),
              (std::vector<PowerNotice>{PowerNotice::WillSleep, PowerNotice::HasPoweredOn}));
    sd_bus_flush_close_unref(logind);
}

TEST_F(PrivateSystemBus, TheSameSignalFromAnotherSenderIsIgnored) {
    LogindPowerSource source;
    Recorder recorder;
    source.setHandler(recorder.handler());

    sd_bus* impostor = connect(false);
    emit(impostor, true);
    // The impostor's signal goes out before logind's connection even exists.
    sd_bus* logind = connect(true);
    emit(logind, false);
    ASSERT_TRUE(recorder.waitFor(1, ::vnl::test::kEventBound));
    // Delivery is in order, so the impostor's signal would have come first.
    EXPECT_EQ(recorder.notices(), std::vector<PowerNotice>{PowerNotice::HasPoweredOn});
    sd_bus_flush_close_unref(impostor);
    sd_bus_flush_close_unref(logind);
}

TEST(LogindPowerSource, WithoutASystemBusItSaysSoOnceAndStaysSilent) {
    // The path does not exist, so each source fails to connect.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vnl/system_bus_socket", 1);
    log::Capture capture;
    {
        LogindPowerSource first;
        // Two sources fail, yet the log must name the missing bus only once, checked by searching
        // again past the first match.
        LogindPowerSource second;
        EXPECT_FALSE(first.isListening());
        EXPECT_FALSE(second.isListening());
    }
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    const std::string lines = capture.all();
    const auto at = lines.find("no system bus");
    ASSERT_NE(at, std::string::npos) << lines;
    EXPECT_EQ(lines.find("no system bus", at + 1), std::string::npos) << lines;
}

}  // namespace
}  // namespace vnl::power
