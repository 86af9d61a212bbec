// Loading driver plug-ins: broken ones are logged with their path and skipped,
// good ones still load and make their driver.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/log/Log.h"
#include "platform/midi/MidiSetup.h"
#include "platform/midi/SetupHost.h"
#include "platform/midi/server/PluginLoader.h"
#include "platform/runloop/Executor.h"
#include "tests/platform/midi/TempFolder.h"

namespace vnl::midi {
namespace {

namespace fs = std::filesystem;

// Each broken plug-in fails at a different step: no info record, a named factory that is not
// exported, a newer interface version, or a file that is not a shared object. Each must be logged
// with its path and its reason.
TEST(PluginLoaderTest, BrokenPluginsAreLoggedAndSkipped) {
    test::TempFolder folder;
    struct Broken {
        const char* source;
        const char* file;
        const char* reason;
    };
    const std::vector<Broken> broken = {
        {NO_INFO_PLUGIN_PATH, "NoInfo.so", "exports no VNLMIDIDriverPluginInfo"},
        {NO_FACTORY_PLUGIN_PATH, "NoFactory.so", "has no factory function NewMissingMIDIDriver"},
        {OLD_VERSION_PLUGIN_PATH, "OldVersion.so", "was built for driver interface 2"},
        {nullptr, "Garbage.so", "cannot be loaded"},
    };
    for (const auto& b : broken) {
        // A null source means a text file is written in place of a built plug-in.
        if (b.source) {
            fs::copy_file(b.source, folder / b.file);
        } else {
            std::ofstream(folder / b.file) << "not an ELF file";
        }
    }
    fs::copy_file(ECHO_DRIVER_PATH, folder / "MidiEchoDriver.so");
    // NullFactory loads because its info record is valid; it fails only when asked to create a
    // driver.
    fs::copy_file(NULL_FACTORY_PLUGIN_PATH, folder / "NullFactory.so");
    std::ofstream(folder / "README.txt") << "not a plug-in, not even looked at";

    log::Capture capture;
    auto plugins = PluginLoader::loadFolder(folder.path());
    // Exactly the two plug-ins with valid info records load, in this order.
    ASSERT_EQ(plugins.size(), 2u);
    EXPECT_EQ(plugins[0].name(), "MidiEchoDriver");
    EXPECT_EQ(plugins[1].name(), "NullFactory");
    for (const auto& b : broken) {
        EXPECT_TRUE(capture.contains(folder / b.file)) << b.file << "\n" << capture.all();
        EXPECT_TRUE(capture.contains(b.reason)) << b.reason << "\n" << capture.all();
    }
    // The text file is not reported at all.
    EXPECT_FALSE(capture.contains("README"));

    MidiSetup setup;
    runloop::Executor io;
    SetupHost host(setup, "any", io, nullptr);
    // A factory that returns null makes create return nullptr and log the plug-in's path and the
    // factory's name.
    EXPECT_EQ(plugins[1].create(host), nullptr);
    EXPECT_TRUE(capture.contains(folder / "NullFactory.so") &&
                capture.contains("NewRefusingMIDIDriver made no driver"))
        << capture.all();
    auto driver = plugins[0].create(host);
    ASSERT_NE(driver, nullptr);
    // Starting with an empty argument returns 0, and the echo driver creates its one device under
    // this host.
    EXPECT_EQ(driver->start({}), 0);
    EXPECT_EQ(host.driverDevices().size(), 1u);
    EXPECT_EQ(driver->stop(), 0);
}

TEST(PluginLoaderTest, MissingFolderLoadsNothingQuietly) {
    log::Capture capture;
    EXPECT_TRUE(PluginLoader::loadFolder("/nonexistent/vnl/MIDI Drivers").empty());
    // An absent folder counts as empty and logs nothing.
    EXPECT_EQ(capture.all(), "");
}

}  // namespace
}  // namespace vnl::midi
