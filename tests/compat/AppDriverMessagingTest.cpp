// The configuration application's messenger and the driver inside a real
// midi-server, with the unit simulator as the hardware: the application
// registers, learns the connection state when it changes, reads the driver's
// edit position, and moves the driver to another unit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/model/TesselMessenger.h"
#include "app/model/TesselModelData.h"
#include "platform/midi/ServerControl.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/PrivateXdgFolders.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::app {
namespace {

using namespace std::chrono_literals;
using fixtures::UnitSimulator;
using test::eventually;

// The controller's side: the connection states the driver pushed.
class Owner : public VNLMessengerDelegate {
  public:
    void hardwareControlChangeForGroup(std::uint32_t, std::uint32_t, std::uint32_t,
                                       std::int32_t) override {}
    void handleCurrentControlInfoForKeyset(std::uint32_t, std::uint32_t, std::uint32_t,
                                           std::uint32_t) override {}
    // Only connection-state pushes are recorded. This may run on a thread other than the test's,
    // so states_ is guarded by mutex_.
    void handleConnectionStateChange(bool connected) override {
        std::lock_guard lock(mutex_);
        states_.push_back(connected);
    }
    VNLModelData* modelData() const override { return model_.get(); }

    // Returns a copy taken under the lock, so the caller can inspect it while new states keep
    // arriving.
    std::vector<bool> states() const {
        std::lock_guard lock(mutex_);
        return states_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<bool> states_;
    // The messenger reaches this model through modelData(), so it lives as long as the Owner.
    std::unique_ptr<TesselModelData> model_ = std::make_unique<TesselModelData>();
};

class AppDriverMessagingTest : public ::testing::Test {
  protected:
    // The driver plugin and the preferences naming the simulator's address and port are put in
    // place before the server starts.
    void SetUp() override {
#ifndef VNL_MIDI_SERVER
        GTEST_SKIP() << "midi-server is not part of this build";
#else
        namespace fs = std::filesystem;
        const fs::path drivers = folders.data() / "vnl/MIDI Drivers";
        fs::create_directories(drivers);
        // copy_file with default options throws if the target already exists.
        fs::copy_file(VNL_DRIVER_PLUGIN, drivers / "TesselEthernetMIDIDriver.so");
        server.emplace(midi::kServerProgramEnv, VNL_MIDI_SERVER);
        plist::Dict preferences;
        preferences.set(common::VNL_Key_IPAddress, "127.0.0.1");
        preferences.set(common::VNL_Key_EthernetPort, std::int32_t{unit.port()});
        auto domain = prefs::FileDomain::open("com.varnel.TesselQV");
        ASSERT_TRUE(domain);
        ASSERT_TRUE(domain->write(preferences));

        // This is set before the start attempt, so TearDown still asks the server to quit if the
        // start fails or an assertion returns early.
        serverStarted = true;
        ASSERT_EQ(midi::ServerControl::start(vnl::test::kStartBound), midi::Status::Ok);
        // The simulator seeing an identity request shows that the driver inside the server reached
        // it.
        ASSERT_TRUE(
            unit.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));
        appLoop.start();
        // The messenger keeps references to appLoop and owner, which outlive it because TearDown
        // resets the messenger first.
        messenger = std::make_unique<TesselMessenger>(MessengerLoop{appLoop, appLoop}, owner);
        ASSERT_TRUE(
            eventually([&] { return messenger->isRemotePortValid(); }, ::vnl::test::kEventBound));
#endif
    }
    // The messenger is destroyed before its loop stops and joins, and both happen before the
    // server is told to quit.
    void TearDown() override {
        messenger.reset();
        appLoop.stop();
        appLoop.join();
        if (serverStarted) {
            EXPECT_EQ(midi::ServerControl::quit(5000ms), midi::Status::Ok);
        }
    }

    // A failed request gives false and records a non-fatal failure, so eventually() keeps polling.
    bool connected() {
        bool state = false;
        EXPECT_TRUE(messenger->requestConnectStatus(state));
        return state;
    }

    test_support::PrivateXdgFolders folders;
    std::optional<test::ScopedEnv> server;
    // No JACK for this server: the driver's MIDI stays inside it.
    test::ScopedEnv noJack{"JACK_NO_START_SERVER", "1"};
    // The process id makes the server name unique, so no running JACK server matches it.
    test::ScopedEnv noJackServer{"JACK_DEFAULT_SERVER", "vnl-none-" + std::to_string(getpid())};
    // This points the system bus at a socket path that does not exist.
    test::ScopedEnv noSystemBus{"DBUS_SYSTEM_BUS_ADDRESS",
                                "unix:path=/nonexistent/vnl/system_bus_socket"};
    UnitSimulator unit;
    bool serverStarted = false;
    // Ends a server that came up after the test gave up on it.
    test_support::DetachedChildren detachedServers;
    // Members are destroyed in reverse order, so the messenger goes first and the folders and
    // environment outlive everything that uses them.
    runloop::Executor appLoop;
    Owner owner;
    std::unique_ptr<TesselMessenger> messenger;
};

TEST_F(AppDriverMessagingTest, TheApplicationFollowsTheDriversConnectionAndMovesItToAnotherUnit) {
    EXPECT_TRUE(eventually([&] { return connected(); }, ::vnl::test::kEventBound));
    // Every value starts at 9, so a reply of zeros shows the call really wrote each one.
    std::uint32_t keyset = 9, layer = 9, group = 9, control = 9;
    ASSERT_TRUE(messenger->requestKeyset(keyset, layer, group, control));
    EXPECT_EQ((std::vector<std::uint32_t>{keyset, layer, group, control}),
              (std::vector<std::uint32_t>{0, 0, 0, 0}));

    // The unit goes away: the driver tells its registered client.
    unit.refuseConnections();
    // Connections are refused first so the driver cannot reconnect to this unit before it reports
    // the loss.
    unit.closeConnection();
    ASSERT_TRUE(eventually(
        [&] {
            const auto states = owner.states();
            // Only the latest pushed state counts, because earlier entries may include the initial
            // connect.
            return !states.empty() && !states.back();
        },
        5000ms));

    // The application points the driver at another unit.
    UnitSimulator other;
    ASSERT_TRUE(messenger->sendResetSocketMessage("127.0.0.1", other.port()));
    // A fresh identity request at the second unit shows that the driver reconnected there.
    EXPECT_TRUE(other.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));
    EXPECT_TRUE(eventually(
        [&] {
            const auto states = owner.states();
            return !states.empty() && states.back();
        },
        5000ms));
    // The pushed state is confirmed by a direct status request.
    EXPECT_TRUE(connected());
}

}  // namespace
}  // namespace vnl::app
