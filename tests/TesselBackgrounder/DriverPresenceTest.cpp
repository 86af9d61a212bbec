// The agent's sight of the driver through a real midi-server that loads the
// built plug-in: found at start, lost when the server quits, and found again
// when the server comes back (the installer restarts it), and the new driver
// is asked for its status.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/midi/Client.h"
#include "platform/midi/ServerControl.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/RunOn.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/DetachedChildren.h"
#include "tests/support/PrivateXdgFolders.h"

namespace driver_presence_test {

using namespace std::chrono_literals;

// A loaded machine can take seconds to start a server and its driver.
constexpr auto kPatience = vnl::test::kEventBound;

class DriverPresenceTest : public ::testing::Test {
  protected:
    // Sets up the plug-in, the driver's preferences and the loop; the server, the MIDI client and
    // the agent are made in the test itself.
    DriverPresenceTest() {
        const std::filesystem::path drivers = folders_.data() / "vnl/MIDI Drivers";
        std::filesystem::create_directories(drivers);
        // copy_file with default options fails if the target already exists, so this relies on
        // folders_ being new for each test.
        std::filesystem::copy_file(VNL_DRIVER_PLUGIN, drivers / "TesselEthernetMIDIDriver.so");
        // The driver dials the simulator and nothing else.
        vnl::plist::Dict preferences;
        // The address and port steer the driver to the local simulator, and unit_ is built before
        // this body runs, so its port is known.
        preferences.set(vnl::common::VNL_Key_IPAddress, "127.0.0.1");
        preferences.set(vnl::common::VNL_Key_EthernetPort, std::int32_t{unit_.port()});
        auto domain = vnl::prefs::FileDomain::open(vnl::common::VNL_PreferencesDomain);
        EXPECT_TRUE(domain && domain->write(preferences));
        loop_.start();
    }
    // Agent and client are destroyed on the loop that made them, and the agent goes first because
    // it holds the raw pointer from client_.get().
    ~DriverPresenceTest() override {
        vnl::test::runOn(loop_, [&] {
            agent_.reset();
            client_.reset();
        });
        loop_.stop();
        loop_.join();
        // The server is quit only after the loop has stopped; a server already stopped by the test
        // gets this call too.
        vnl::midi::ServerControl::quit(5s);
    }

    // driverPresent is read on the loop thread, the same thread that creates the agent.
    bool present() {
        return vnl::test::runOn(loop_, [&] { return agent_->driverPresent(); });
    }
    // How often the agent learned the driver's status.
    std::size_t statusReports() const {
        const std::string all = log_.all();
        std::size_t count = 0;
        // Each search resumes one character past the previous hit, so every line counts once.
        for (auto at = all.find(kStatusLine); at != std::string::npos;
             at = all.find(kStatusLine, at + 1)) {
            ++count;
        }
        return count;
    }
    static constexpr char kStatusLine[] = "driver status:";

    vnl::test_support::PrivateXdgFolders folders_;
    vnl::test_support::DetachedChildren servers_;
    // These variables name the server program to run, stop JACK from starting or finding a server
    // (the name is unique per process), and point the system bus at a path that does not exist.
    vnl::test::ScopedEnv server_{vnl::midi::kServerProgramEnv, VNL_MIDI_SERVER};
    vnl::test::ScopedEnv noJackStart_{"JACK_NO_START_SERVER", "1"};
    vnl::test::ScopedEnv noJack_{"JACK_DEFAULT_SERVER", "vnl-none-" + std::to_string(getpid())};
    vnl::test::ScopedEnv systemBus_{"DBUS_SYSTEM_BUS_ADDRESS",
                                    "unix:path=/nonexistent/vnl/system_bus_socket"};
    vnl::fixtures::UnitSimulator unit_;
    vnl::runloop::Executor loop_;
    vnl::runloop::SteadyClock clock_;
    vnl::workspace::FakeWorkspace workspace_;
    vnl::events::RecordingEventSink pointer_;
    vnl::log::Capture log_;
    std::unique_ptr<vnl::midi::Client> client_;
    std::unique_ptr<CVNL_UserSpaceDriver> agent_;
};

TEST_F(DriverPresenceTest, TheDriverIsFoundAgainAfterTheServerRestarts) {
    ASSERT_EQ(vnl::midi::ServerControl::start(kPatience), vnl::midi::Status::Ok);
    // The lambda returns false if the client cannot open, so ASSERT_TRUE ends the test before any
    // agent exists.
    ASSERT_TRUE(vnl::test::runOn(loop_, [&] {
        auto opened = vnl::midi::Client::open("Tessel", loop_);
        if (!opened.ok())
            return false;
        client_ = std::move(opened).value();
        agent_ = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
            loop_, clock_, nullptr, workspace_, pointer_, client_.get()});
        return true;
    }));
    ASSERT_TRUE(vnl::test::eventually([&] { return present(); }, kPatience));
    // Exactly one status line: finding the driver at start asks it for its status once.
    EXPECT_TRUE(vnl::test::eventually([&] { return statusReports() == 1; }, kPatience))
        << log_.all();

    ASSERT_EQ(vnl::midi::ServerControl::quit(kPatience), vnl::midi::Status::Ok);
    EXPECT_TRUE(vnl::test::eventually([&] { return !present(); }, kPatience));

    ASSERT_EQ(vnl::midi::ServerControl::start(kPatience), vnl::midi::Status::Ok);
    EXPECT_TRUE(vnl::test::eventually([&] { return present(); }, kPatience))
        << "the agent never found the driver of the restarted server";
    // A count of 2 shows the driver of the restarted server was asked again, not just seen as
    // present.
    EXPECT_TRUE(vnl::test::eventually([&] { return statusReports() == 2; }, kPatience))
        << "the new driver was not asked for its status\n"
        << log_.all();
}

}  // namespace driver_presence_test
