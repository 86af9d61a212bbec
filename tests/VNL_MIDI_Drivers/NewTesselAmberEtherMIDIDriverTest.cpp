// The built plug-in, loaded the way midi-server loads it: its exports, its
// factory, and a driver made by it that reads the preference file and dials
// the unit simulator; then the same plug-in inside a real midi-server.

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/midi/Client.h"
#include "platform/midi/Driver.h"
#include "platform/midi/ServerControl.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Bounds.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::driver_tests {
namespace {

// Each test loads the built plug-in anew and uses a private temporary root as the configuration
// folder. DriverBench supplies the host, the system, the unit simulator `sim` and eventually.
class Plugin : public DriverBench {
  protected:
    void SetUp() override {
        // With RTLD_NOW, any reference that cannot be resolved fails here, with dlerror's text in
        // the message, not on a later first call.
        handle = dlopen(VNL_DRIVER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        // The process id in the folder name keeps parallel runs of the test binary apart.
        root = std::filesystem::temp_directory_path() /
               ("vnl-plugin-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "config");
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        // Keep the test away from the machine's system bus.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vnl/system_bus_socket", 1);
    }
    // Shutdown runs in order: the server quits first, then the driver is unregistered and
    // destroyed, and only then is the library closed. The driver's code lives in the library, so
    // destroying it after dlclose would call into unmapped code.
    void TearDown() override {
        if (serverStarted) {
            midi::ServerControl::quit(5000ms);
        }
        if (made) {
            system.setDriver(kDriverName, nullptr);
            made.reset();
        }
        if (handle) {
            dlclose(handle);
        }
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // The factory is found in two steps: first the info record by its fixed symbol, then the
    // factory by the name that record holds. EXPECT rather than ASSERT lets the helper return
    // nullptr, so callers can ASSERT on it themselves.
    midi::DriverFactory factory() {
        const auto* info = static_cast<const midi::DriverPluginInfo*>(
            dlsym(handle, midi::kDriverPluginInfoSymbol));
        EXPECT_NE(info, nullptr);
        if (!info) {
            return nullptr;
        }
        EXPECT_EQ(info->interfaceVersion, midi::kDriverInterfaceVersion);
        // A version mismatch is reported, but the factory is still returned.
        return reinterpret_cast<midi::DriverFactory>(dlsym(handle, info->factoryName));
    }

    // In a void helper, ASSERT only returns from the helper, so the calling test carries on after
    // a failed write.
    void writePreferences() {
        auto domain = prefs::FileDomain::open("com.varnel.TesselQV");
        ASSERT_TRUE(domain);
        ASSERT_TRUE(domain->write(preferencesFor(sim.port())));
    }

    void* handle = nullptr;
    std::filesystem::path root;
    bool serverStarted = false;
    // Ends a server that came up after the test gave up on it.
    test_support::DetachedChildren detachedServers;
    std::unique_ptr<midi::Driver> made;
};

TEST_F(Plugin, ExportsOnlyItsInfoAndFactory) {
    ASSERT_NE(factory(), nullptr);
    // Two internal symbols, looked up by their mangled names, must not resolve from the plug-in's
    // handle.
    EXPECT_EQ(dlsym(handle, "_ZN14VNLMasterTimer11MasterTimerEv"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN13CSocketDevice5ResetEv"), nullptr);
}

TEST_F(Plugin, TheFactoryRefusesAnotherDriverTypeOrNoHost) {
    const auto make = factory();
    ASSERT_NE(make, nullptr);
    // A type id other than midi::kDriverTypeId, a null type id and a null host each make the
    // factory return nullptr.
    EXPECT_EQ(make("ECDE9574-0FE4-11D4-BB1A-0050E4CEA526", &host), nullptr);
    EXPECT_EQ(make(nullptr, &host), nullptr);
    EXPECT_EQ(make(midi::kDriverTypeId, nullptr), nullptr);
}

TEST_F(Plugin, ADriverFromTheFactoryDialsTheAddressInThePreferenceFile) {
    writePreferences();

    const auto make = factory();
    ASSERT_NE(make, nullptr);
    made.reset(make(midi::kDriverTypeId, &host));
    ASSERT_NE(made, nullptr);
    // Undone in TearDown before `made` is destroyed.
    system.setDriver(kDriverName, made.get());
    EXPECT_EQ(made->start(host.driverDevices()), 0);
    // The identity request reaching the simulator shows the driver dialled the port written into
    // the preferences.
    EXPECT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));
    const auto device = host.findDriverDevice("Tessel Ethernet");
    ASSERT_NE(device, midi::kNoObject);
    // The device goes online asynchronously, so its offline property is polled until it reads 0.
    EXPECT_TRUE(
        eventually([&] { return host.integerProperty(device, midi::kPropertyOffline) == 0; }));
    EXPECT_EQ(made->stop(), 0);
    // After stop returns, the device is already marked offline, so no polling is needed here.
    EXPECT_EQ(host.integerProperty(device, midi::kPropertyOffline), 1);
}

// midi-server in a private world (its own runtime, state and data folders)
// loads the installed plug-in, whose driver comes on line with the simulator;
// a client sees the device, and quitting the server stops the driver.
TEST_F(Plugin, MidiServerLoadsThePluginAndTheDeviceComesOnLine) {
    namespace fs = std::filesystem;
    // The runtime folder is given owner-only access (0700), as the XDG base directory rules
    // require of XDG_RUNTIME_DIR.
    fs::create_directories(root / "run");
    chmod((root / "run").c_str(), 0700);
    const fs::path drivers = root / "data/vnl/MIDI Drivers";
    fs::create_directories(drivers);
    fs::copy_file(VNL_DRIVER_PLUGIN, drivers / "TesselEthernetMIDIDriver.so");
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv(midi::kServerProgramEnv, VNL_MIDI_SERVER, 1);
    // These two JACK settings stop any JACK client in the server from starting a JACK server, and
    // point it at a server name that no running JACK server uses.
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
    writePreferences();

    // This is set before start, so TearDown still quits the server if the ASSERT below fails.
    serverStarted = true;
    ASSERT_EQ(midi::ServerControl::start(vnl::test::kStartBound), midi::Status::Ok);
    EXPECT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));

    runloop::Executor clientExecutor;
    clientExecutor.start();
    {
        auto client = midi::Client::open("plugin test", clientExecutor);
        ASSERT_TRUE(client.ok());
        std::optional<midi::DeviceInfo> device;
        // The device is looked up again on each poll until it is both found and online, within
        // five seconds.
        EXPECT_TRUE(eventually(
            [&] {
                auto found = client.value()->findDevice("Tessel Ethernet");
                if (found.ok()) {
                    device = found.value();
                }
                return device && !device->offline;
            },
            5000ms));
        ASSERT_TRUE(device);
        EXPECT_EQ(device->manufacturer, "Varnel");
        EXPECT_NE(device->findEntity("Private"), nullptr);
        EXPECT_NE(device->findEntity("Tessel"), nullptr);
    }
    // The client's scope ends above, so the client is gone before its executor stops and is
    // joined.
    clientExecutor.stop();
    clientExecutor.join();

    EXPECT_EQ(midi::ServerControl::quit(5000ms), midi::Status::Ok);
    // The simulator's connection dropping shows that quitting the server also stopped the driver.
    EXPECT_TRUE(sim.waitForDisconnect(5s));
}

}  // namespace
}  // namespace vnl::driver_tests
