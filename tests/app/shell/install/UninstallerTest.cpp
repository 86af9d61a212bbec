// The uninstaller: with the agent running the whole support folder goes,
// without it what the installer put there (the user's own files stay); the
// login item goes first; the GNOME Shell extension goes and is no longer
// enabled, the user's other extensions stay; "Cancel" removes nothing; a running MIDI server is
// stopped and left stopped, and the closing text is shown whole.

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "app/shell/install/KWinInputGrant.h"
#include "app/shell/install/LoginItem.h"
#include "app/shell/install/VNLUninstallerController.h"
#include "platform/gnome/ShellExtensionSwitch.h"
#include "platform/midi/ServerControl.h"
#include "tests/app/shell/install/InstallFixture.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/ChildProcess.h"

namespace vnl::shell::test {
namespace {

using Uninstaller = VNLUninstallerController;

// Every test starts from a hand-made 2.0 installation with a file of the user's, a login item and
// the KWin input grants, and the uninstaller already showing its question.
class UninstallerTest : public InstallFixture {
  protected:
    void SetUp() override {
        installByHand("2.0");
        writeFile(locations.supportFolder() / "mine.txt", "the user's");
        // Registers the login item from the helpers' template, pointing at the installed launcher,
        // so there is one to remove; these calls are expected to return false here.
        ASSERT_FALSE(LoginItem::enable(locations.helpers / "TesselLauncher.desktop.in",
                                       locations.supportFolder() / "TesselLauncher",
                                       locations.loginItemEntry()));
        ASSERT_FALSE(KWinInputGrant::install(locations, "TesselBackground"));
        // startUninstall puts the dialog in its asking state; the tests then answer with
        // "Uninstall" or "Cancel".
        uninstaller.startUninstall();
    }

    // Built as a member, before SetUp runs, so the installation it removes only appears
    // afterwards.
    Uninstaller uninstaller{productNames(), locations};
};

TEST_F(UninstallerTest, WithTheAgentRunningTheWholeSupportFolderGoes) {
    startAgent();
    EXPECT_EQ(uninstaller.messageField()->text(),
              "Do you want to uninstall the Tessel Ethernet software components?");
    uninstaller.okayButton()->click();
    EXPECT_FALSE(fs::exists(locations.loginItemEntry()));
    EXPECT_FALSE(fs::exists(locations.driversFolder / kDriver));
    EXPECT_FALSE(fs::exists(locations.driversFolder / kDriverInfo));
    EXPECT_FALSE(fs::exists(locations.desktopEntry()));
    EXPECT_FALSE(fs::exists(locations.supportFolder()));
    // The agent quits on its own time, so the test polls until no program under the test root is
    // left running.
    EXPECT_TRUE(processUntil([&] { return programsUnderRoot().empty(); }))
        << "the agent was asked to quit";

    // No MIDI server runs: done at once.
    EXPECT_EQ(uninstaller.uninstallStage(), Uninstaller::kDone);
    EXPECT_EQ(uninstaller.messageField()->text(), "Uninstall Complete!");
    EXPECT_FALSE(uninstaller.cancelButton()->isVisible());
    EXPECT_EQ(uninstaller.okayButton()->text(), "Finish");
    EXPECT_TRUE(uninstaller.okayButton()->isEnabled());
    // A "Finish" click closes the dialog with kStopResponse.
    QSignalSpy finished(&uninstaller, &QDialog::finished);
    uninstaller.okayButton()->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().toInt(), Uninstaller::kStopResponse);
}

TEST_F(UninstallerTest, WithoutTheAgentWhatTheInstallerPutDownGoesAndTheUsersFilesStay) {
    uninstaller.okayButton()->click();
    EXPECT_FALSE(fs::exists(locations.loginItemEntry()));
    // Once the driver and its version file are removed the drivers folder is empty, and it is
    // removed as well.
    EXPECT_FALSE(fs::exists(locations.driversFolder)) << "left empty";
    EXPECT_FALSE(fs::exists(locations.desktopEntry()));
    for (const fs::path& grant : KWinInputGrant::entries(locations)) {
        EXPECT_FALSE(fs::exists(grant)) << grant;
    }
    for (const char* entry : {"TesselBackground", "TesselLauncher", "en.plist"}) {
        EXPECT_FALSE(fs::exists(locations.supportFolder() / entry)) << entry;
    }
    EXPECT_TRUE(fs::exists(locations.supportFolder() / "mine.txt"));
    EXPECT_EQ(uninstaller.messageField()->text(), "Uninstall Complete!");
    // notRemoved lists what the uninstaller could not delete; it is empty here.
    EXPECT_TRUE(uninstaller.notRemoved().empty());

    // Again, with nothing of the user's in the support folder: it goes too.
    installByHand("2.0");
    fs::remove(locations.supportFolder() / "mine.txt");
    // The same uninstaller is armed a second time with startUninstall, with no new object needed.
    uninstaller.startUninstall();
    uninstaller.okayButton()->click();
    EXPECT_FALSE(fs::exists(locations.supportFolder()));
    EXPECT_TRUE(uninstaller.notRemoved().empty());
}

// GNOME's settings are a settings file here, where the user had enabled
// extensions of their own before and after ours.
TEST_F(UninstallerTest, TheGnomeShellExtensionGoesAndIsNoLongerEnabled) {
    if (!vnl::test::ChildProcess::onPath("gsettings")) {
        GTEST_SKIP() << "gsettings is not installed";
    }
    vnl::test::ScopedEnv keyfile("GSETTINGS_BACKEND", "keyfile");
    writeFile(locations.shellExtension() / "extension.js", "the extension");
    const std::string ours = InstallLocations::kShellExtension;
    // Sets the enabled list through the gsettings tool, which writes to the keyfile; an exit
    // status of 0 counts as done.
    auto enable = [](const std::string& list) {
        vnl::test::ChildProcess set(
            {"gsettings", "set", "org.gnome.shell", "enabled-extensions", list});
        return set.join() == 0;
    };
    // Returns the raw value after "enabled-extensions=" up to the end of its line, e.g.
    // "enabled-extensions=['a']\n" gives "['a']", and an empty string when the key is absent.
    auto enabledNow = [&] {
        const std::string settings = readFile(root / "config/glib-2.0/settings/keyfile");
        const std::string key = "enabled-extensions=";
        const std::size_t at = settings.find(key);
        return at == std::string::npos
                   ? std::string()
                   : settings.substr(at + key.size(), settings.find('\n', at) - at - key.size());
    };
    // Each pair is a list before and after disabling ours: ours in the middle, first, last or
    // absent; the other entries keep their order.
    const std::vector<std::pair<std::string, std::string>> lists = {
        {"['before@x.org', '" + ours + "', 'after@x.org']", "['before@x.org', 'after@x.org']"},
        {"['" + ours + "', 'after@x.org']", "['after@x.org']"},
        {"['before@x.org', '" + ours + "']", "['before@x.org']"},
        {"['before@x.org']", "['before@x.org']"},
    };
    for (const auto& [enabled, left] : lists) {
        ASSERT_TRUE(enable(enabled));
        // disable is expected to return false each time, including when ours was never in the
        // list.
        EXPECT_FALSE(gnome::ShellExtensionSwitch::disable(ours)) << enabled;
        EXPECT_EQ(enabledNow(), left) << enabled;
    }

    // With ours as the only entry, uninstalling leaves an empty list "[]".
    ASSERT_TRUE(enable("['" + ours + "']"));
    uninstaller.okayButton()->click();
    EXPECT_FALSE(fs::exists(locations.shellExtension()));
    EXPECT_EQ(enabledNow(), "[]");
    EXPECT_TRUE(uninstaller.notRemoved().empty());
}

TEST_F(UninstallerTest, TheMidiServerIsLeftStoppedAndTheClosingTextShowsWhole) {
#ifndef VNL_MIDI_SERVER
    GTEST_SKIP() << "midi-server is not part of this build";
#else
    using namespace std::chrono_literals;
    // The uninstaller's own copy, which a restart would start.
    fs::create_symlink(VNL_MIDI_SERVER, locations.carriedMidiServer());
    // The server is started from the built program through the environment, while the copy linked
    // above is the one a restart would use.
    vnl::test::ScopedEnv server(midi::kServerProgramEnv, std::string(VNL_MIDI_SERVER));
    midiServerStarted = true;
    ASSERT_EQ(midi::ServerControl::start(vnl::test::kStartBound), midi::Status::Ok);
    startAgent();
    uninstaller.okayButton()->click();
    // The uninstaller waits up to kMidiServerWait for the server; the extra five seconds leave
    // room before the test gives up.
    ASSERT_TRUE(processUntil([&] { return uninstaller.uninstallStage() == Uninstaller::kDone; },
                             Uninstaller::kMidiServerWait + 5s));
    EXPECT_TRUE(uninstaller.messageField()->text().startsWith(
        "Uninstall Complete!\n\nIf there are multiple user accounts on this computer, please "
        "don't delete this application until the Tessel Ethernet software has been "
        "uninstalled from all accounts."))
        << uninstaller.messageField()->text().toStdString();
    EXPECT_EQ(uninstaller.okayButton()->text(), "Finished");
    // After the removal the server stays stopped and its pid file is gone.
    EXPECT_FALSE(midi::ServerControl::running()) << "no server started after the removal";
    EXPECT_FALSE(fs::exists(locations.logFolder / "midi-server.pid"));

    // Processing events lets the layout settle before the label's height and position are
    // measured.
    QCoreApplication::processEvents();
    const QLabel* text = uninstaller.messageField();
    // The label must be at least as tall as its text needs at its current width, and it must sit
    // inside the dialog.
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the text is cut off";
    EXPECT_TRUE(uninstaller.rect().contains(text->geometry()));
#endif
}

// Cancelling finishes with kCancelled and leaves the login item, the driver and the agent file in
// place, with exactly one agent still running.
TEST_F(UninstallerTest, CancelRemovesNothing) {
    startAgent();
    QSignalSpy finished(&uninstaller, &QDialog::finished);
    uninstaller.cancelButton()->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(uninstaller.uninstallStage(), Uninstaller::kCancelled);
    EXPECT_TRUE(fs::exists(locations.loginItemEntry()));
    EXPECT_TRUE(fs::exists(locations.driversFolder / kDriver));
    EXPECT_TRUE(fs::exists(installedAgent()));
    EXPECT_EQ(SupportApplications::processesRunning(installedAgent()).size(), 1u);

    // After a cancel, startUninstall returns the dialog to kWaiting with the "Uninstall" button,
    // so it can be asked again.
    uninstaller.startUninstall();
    EXPECT_EQ(uninstaller.uninstallStage(), Uninstaller::kWaiting);
    EXPECT_EQ(uninstaller.okayButton()->text(), "Uninstall");
}

}  // namespace
}  // namespace vnl::shell::test
