// The built plug-in, loaded the way midi-server loads it: its exports, its
// factory, and a driver made by it that reads the preference file and dials
// the unit simulator.

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "platform/midi/Driver.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"

namespace vnl::driver_tests {
namespace {

class Plugin : public DriverBench {
protected:
    void SetUp() override {
        handle = dlopen(VNL_DRIVER_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        config = std::filesystem::temp_directory_path() /
                 ("vnl-plugin-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // Keep the test away from the machine's system bus.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vnl/system_bus_socket", 1);
    }
    void TearDown() override {
        if (made) {
            system.setDriver(kDriverName, nullptr);
            made.reset();
        }
        if (handle) {
            dlclose(handle);
        }
        std::error_code ignored;
        std::filesystem::remove_all(config, ignored);
    }

    midi::DriverFactory factory() {
        const auto* info = static_cast<const midi::DriverPluginInfo*>(
            dlsym(handle, midi::kDriverPluginInfoSymbol));
        EXPECT_NE(info, nullptr);
        if (!info) {
            return nullptr;
        }
        EXPECT_EQ(info->interfaceVersion, midi::kDriverInterfaceVersion);
        return reinterpret_cast<midi::DriverFactory>(dlsym(handle, info->factoryName));
    }

    void* handle = nullptr;
    std::filesystem::path config;
    std::unique_ptr<midi::Driver> made;
};

TEST_F(Plugin, ExportsOnlyItsInfoAndFactory) {
    ASSERT_NE(factory(), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN14VNLMasterTimer11MasterTimerEv"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN13CSocketDevice5ResetEv"), nullptr);
}

TEST_F(Plugin, TheFactoryRefusesAnotherDriverTypeOrNoHost) {
    const auto make = factory();
    ASSERT_NE(make, nullptr);
    EXPECT_EQ(make("ECDE9574-0FE4-11D4-BB1A-0050E4CEA526", &host), nullptr);
    EXPECT_EQ(make(nullptr, &host), nullptr);
    EXPECT_EQ(make(midi::kDriverTypeId, nullptr), nullptr);
}

TEST_F(Plugin, ADriverFromTheFactoryDialsTheAddressInThePreferenceFile) {
    auto domain = prefs::FileDomain::open("com.varnel.TesselQV");
    ASSERT_TRUE(domain);
    ASSERT_TRUE(domain->write(preferencesFor(sim.port())));

    const auto make = factory();
    ASSERT_NE(make, nullptr);
    made.reset(make(midi::kDriverTypeId, &host));
    ASSERT_NE(made, nullptr);
    system.setDriver(kDriverName, made.get());
    EXPECT_EQ(made->start(host.driverDevices()), 0);
    EXPECT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), 3s));
    const auto device = host.findDriverDevice("Tessel Ethernet");
    ASSERT_NE(device, midi::kNoObject);
    EXPECT_TRUE(eventually([&] { return host.integerProperty(device, midi::kPropertyOffline) == 0; }));
    EXPECT_EQ(made->stop(), 0);
    EXPECT_EQ(host.integerProperty(device, midi::kPropertyOffline), 1);
}

}  // namespace
}  // namespace vnl::driver_tests
