// The installed tree starts for real: the built plug-in, agent, launcher and
// MIDI server are installed from a Helpers folder, the launcher starts the
// installed agent once, and a running midi-server is restarted from the
// installed copy and loads the installed plug-in.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "app/shell/install/VNLInstallerController.h"
#include "platform/midi/Client.h"
#include "platform/runloop/Executor.h"
#include "tests/app/shell/install/InstallFixture.h"
#include "tests/fixtures/Bounds.h"

namespace vnl::shell::test {
namespace {

using namespace std::chrono_literals;

TEST_F(InstallFixture, TheInstalledTreeStartsForReal) {
#ifndef VNL_MIDI_SERVER
    GTEST_SKIP() << "midi-server and the plug-in are not part of this build";
#else
    const fs::path helpers = locations.helpers;
    fs::remove(helpers / kDriver);
    fs::create_symlink(VNL_DRIVER_PLUGIN, helpers / kDriver);
    fs::remove(helpers / "Varnel/TesselBackground");
    fs::create_symlink(VNL_AGENT_PROGRAM, helpers / "Varnel/TesselBackground");
    fs::create_symlink(VNL_MIDI_SERVER, locations.carriedMidiServer());
    midiServerStarted = true;
    {
        vnl::test::ScopedEnv built(midi::kServerProgramEnv, std::string(VNL_MIDI_SERVER));
        ASSERT_EQ(midi::ServerControl::start(vnl::test::kStartBound), midi::Status::Ok);
    }
    // The agent here is a link to the built one, so it would look for a server
    // beside the build; installed for real, it finds the copy beside itself.
    vnl::test::ScopedEnv installed(midi::kServerProgramEnv,
                                   locations.installedMidiServer().string());

    VNLInstallerController installer(productNames(), false, locations, *defaults);
    ASSERT_TRUE(installer.startInstall());
    installer.continueButton()->click();
    ASSERT_TRUE(processUntil(
        [&] { return installer.installStage() == VNLInstallerController::kInstalled; }, 15s))
        << installer.message().toStdString();
    EXPECT_TRUE(installer.message().contains("background application installed"))
        << installer.message().toStdString();
    EXPECT_FALSE(fs::is_symlink(locations.driversFolder / kDriver))
        << "the file itself is installed";
    EXPECT_EQ(SupportApplications::processesRunning(installedAgent()).size(), 1u);

    QSignalSpy finished(&installer, &QDialog::finished);
    installer.continueButton()->click();
    EXPECT_TRUE(installer.restartMIDILable()->isVisible());
    EXPECT_FALSE(installer.continueButton()->isEnabled());
    ASSERT_TRUE(processUntil([&] { return !finished.isEmpty(); }, ::vnl::test::kEventBound));
    EXPECT_EQ(finished.front().front().toInt(), VNLInstallerController::kFinished);

    runloop::Executor clientExecutor;
    clientExecutor.start();
    {
        auto client = midi::Client::open("installer test", clientExecutor);
        ASSERT_TRUE(client.ok());
        EXPECT_TRUE(vnl::test::eventually(
            [&] { return client.value()->findDevice("Tessel Ethernet").ok(); }, 5000ms))
            << "the restarted server loaded the installed plug-in";
    }
    clientExecutor.stop();
    clientExecutor.join();
    EXPECT_TRUE(fs::exists(locations.logFolder / "midi-server.pid"));
    EXPECT_EQ(SupportApplications::processesRunning(locations.installedMidiServer()).size(), 1u)
        << "the server restarted is the installed copy beside the agent, the one it starts";
    EXPECT_EQ(SupportApplications::processesRunning(installedAgent()).size(), 1u)
        << "one agent, started once";
#endif
}

}  // namespace
}  // namespace vnl::shell::test
