// The installer: nothing shown for a usable installation, the version rule,
// an installation from scratch with the agent started through the login
// item's launcher, installing over an older installation, a copy that fails
// half-way, cancelling, and the setup page at the end.

#include <signal.h>
#include <sys/resource.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/shell/install/InstallationCheck.h"
#include "app/shell/install/VNLInstallerController.h"
#include "app/shell/setup/tesselEthernetSetupViewController.h"
#include "platform/gnome/ShellExtensionInstaller.h"
#include "platform/gnome/ShellExtensionSwitch.h"
#include "tests/app/shell/install/InstallFixture.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/servers/ChildProcess.h"

namespace vnl::shell::test {
namespace {

using Installer = VNLInstallerController;

// Adds a factory and an install helper to the shared fixture, so each test builds its own
// installer over the fixture's locations and defaults.
class InstallerTest : public InstallFixture {
  protected:
    // needsSetup decides whether a setup page follows "Finish"; with false and no MIDI server
    // running, "Finish" closes the dialog straight away.
    std::unique_ptr<Installer> makeInstaller(bool needsSetup = true) {
        return std::make_unique<Installer>(productNames(), needsSetup, locations, *defaults);
    }

    // "Install", then the stages until "Finish" shows.
    void install(Installer& installer) {
        installer.continueButton()->click();
        // The stages advance through the event loop after the click, so processUntil spins it for
        // up to ten seconds until kInstalled, and prints the installer's text if that never comes.
        ASSERT_TRUE(processUntil([&] { return installer.installStage() == Installer::kInstalled; },
                                 std::chrono::seconds(10)))
            << installer.message().toStdString();
        EXPECT_TRUE(installer.continueButton()->isVisible());
        EXPECT_EQ(installer.continueButton()->text(), "Finish");
    }
};

// A hand-made 2.0 installation with its agent running is usable, so startInstall returns false, no
// window opens and no login item is written.
TEST_F(InstallerTest, NothingShownForAUsableInstallation) {
    installByHand("2.0");
    startAgent();
    auto installer = makeInstaller();
    EXPECT_FALSE(installer->startInstall());
    EXPECT_FALSE(installer->isVisible());
    EXPECT_FALSE(fs::exists(locations.loginItemEntry())) << "nothing registered";
}

// Builds up validInstallation one condition at a time, then probes testComponent's version
// comparison against the carried 2.0.
TEST_F(InstallerTest, UsableOnlyWithEveryComponentAtItsVersionAndTheAgentRunning) {
    const InstallationCheck check(locations, kDriver, "TesselBackground");
    EXPECT_FALSE(check.validInstallation()) << "nothing installed";
    installByHand("2.0");
    EXPECT_FALSE(check.validInstallation()) << "the agent does not run";
    startAgent();
    EXPECT_TRUE(check.validInstallation());

    // One row pairs an installed version string with whether testComponent should accept it
    // against the carried 2.0.
    struct Case {
        const char* installed;
        bool usable;
    };
    // Anything below 2.0 fails, including the pre-release 1.0b2, and anything equal or above
    // passes; "10.0" shows that versions compare by number, since as text "10.0" sorts before
    // "2.0".
    for (const Case& c :
         {Case{"1.0b2", false}, {"1.9", false}, {"2.0", true}, {"2.0.1", true}, {"10.0", true}}) {
        // Only the driver's version file changes from row to row; the driver file itself stays the
        // same.
        writeFile(locations.driversFolder / kDriverInfo, infoWithVersion(c.installed));
        EXPECT_EQ(check.testComponent(kDriver, locations.driversFolder, false), c.usable)
            << "installed " << c.installed << ", carried 2.0";
    }
    writeFile(locations.driversFolder / kDriverInfo, "<plist version=\"1.0\"><dict/></plist>\n");
    EXPECT_TRUE(check.testComponent(kDriver, locations.driversFolder, false))
        << "a version file without a version counts as the same";
    fs::remove(locations.driversFolder / kDriverInfo);
    EXPECT_FALSE(check.testComponent(kDriver, locations.driversFolder, false))
        << "no version file: a copy put there by hand";
    EXPECT_FALSE(check.validInstallation());
    writeFile(locations.driversFolder / kDriverInfo, infoWithVersion("2.0"));
    ASSERT_TRUE(check.validInstallation());
    // The desktop entry is part of a usable installation; copying the helpers' entry back restores
    // it.
    fs::remove(locations.desktopEntry());
    EXPECT_FALSE(check.validInstallation()) << "no desktop entry";
    fs::copy_file(locations.helpers / InstallLocations::kDesktopEntry, locations.desktopEntry());
    ASSERT_TRUE(check.validInstallation());
    // Once the helpers carry a MIDI server, the support folder needs its own copy at
    // installedMidiServer before the installation counts as usable again.
    writeFile(locations.carriedMidiServer(), "a MIDI server");
    EXPECT_FALSE(check.validInstallation())
        << "a support folder without the MIDI server the application carries";
    writeFile(locations.installedMidiServer(), "a MIDI server");
    EXPECT_TRUE(check.validInstallation());
    writeFile(locations.supportParent / "Other", "");
    EXPECT_TRUE(check.testComponent("Other", locations.supportParent, true));
    fs::remove(locations.helpers / kDriver);
    EXPECT_FALSE(check.testComponent(kDriver, locations.driversFolder, false))
        << "the application carries no driver";
}

// Where GNOME Shell is installed the extension that tells the window in front
// on its Wayland session goes into the user's extensions, in the generation
// made for the shell installed, answering the agent and the MIDI server
// installed beside it, and is enabled in GNOME's settings (a settings file
// here); no shell runs, so no login is asked for.
TEST_F(InstallerTest, InstallsAndEnablesTheGnomeShellExtension) {
    // The detected shell version picks the extension generation, so the test needs both that
    // version and gsettings on PATH.
    const auto version = gnome::ShellExtensionSwitch::installedVersion();
    if (!version || !vnl::test::ChildProcess::onPath("gsettings")) {
        GTEST_SKIP() << "GNOME Shell or gsettings is not installed";
    }
    // With the keyfile backend gsettings writes to a plain file under the test root, which the
    // test reads back at the end.
    vnl::test::ScopedEnv keyfile("GSETTINGS_BACKEND", "keyfile");
    vnl::test::ScopedEnv noWayland("WAYLAND_DISPLAY", std::nullopt);
    // The installer takes the extension generations from its helpers folder, so the build's
    // generations are copied there.
    fs::copy(VNL_SHELL_EXTENSION_VARIANTS,
             locations.helpers / InstallLocations::kShellExtensionVariants,
             fs::copy_options::recursive);
    auto installer = makeInstaller();
    ASSERT_TRUE(installer->startInstall());
    install(*installer);

    EXPECT_EQ(installer->message().toStdString().find("GNOME"), std::string::npos)
        << installer->message().toStdString();
    // variantFor picks the generation built for the detected shell, and the installed
    // metadata.json and extension.js must match it byte for byte.
    const auto variant =
        gnome::ShellExtensionInstaller::variantFor(VNL_SHELL_EXTENSION_VARIANTS, *version);
    ASSERT_TRUE(variant.has_value());
    for (const char* file : {"metadata.json", "extension.js"}) {
        EXPECT_EQ(readFile(locations.shellExtension() / file), readFile(*variant / file)) << file;
    }
    // The callers file lists the installed midi-server and then TesselBackground, one path per
    // line, each ending in a newline; weakly_canonical resolves the links in the test paths so
    // both sides spell the paths the same way.
    EXPECT_EQ(readFile(locations.shellExtension() / gnome::ShellExtensionInstaller::kCallersFile),
              fs::weakly_canonical(locations.installedMidiServer()).string() + "\n" +
                  fs::weakly_canonical(locations.supportFolder() / "TesselBackground").string() +
                  "\n");
    // gsettings stores enabled-extensions as a list of single-quoted strings, so the extension's
    // name has to appear between single quotes.
    const std::string settings = readFile(root / "config/glib-2.0/settings/keyfile");
    EXPECT_NE(settings.find(std::string("'") + InstallLocations::kShellExtension + "'"),
              std::string::npos)
        << settings;
}

// A first installation: the opening text and the MIDI warning show, every component is copied, the
// login item's launcher starts the agent once, and the setup page stores the port.
TEST_F(InstallerTest, InstallsFromScratchAndStartsTheAgentThroughTheLauncher) {
    auto installer = makeInstaller();
    ASSERT_TRUE(installer->startInstall());
    EXPECT_TRUE(installer->isVisible());
    EXPECT_EQ(installer->message(), Installer::kInstallText);
    EXPECT_TRUE(installer->quitMIDIWarningField()->isVisible());
    install(*installer);

    // Each component adds an "installing" line and a "________" separator, and the text ends with
    // the Finish prompt; the exact string means any stage that is added, dropped or reordered
    // fails here.
    EXPECT_EQ(installer->message().toStdString(),
              "installing midi driver\n________\ninstalling application support\n________\n"
              "installing background application\n    background application installed\n"
              "________\n*** Click Finish to continue ***");
    // The helpers' fake driver holds "driver 2.0", and bundleVersion reads the same 2.0 from the
    // version file installed with it.
    EXPECT_EQ(readFile(locations.driversFolder / kDriver), "driver 2.0");
    EXPECT_EQ(InstallationCheck::bundleVersion(locations.driversFolder / kDriver), "2.0");
    for (const char* entry : {"TesselBackground", "TesselLauncher", "en.plist"}) {
        EXPECT_TRUE(fs::exists(locations.supportFolder() / entry)) << entry;
    }
    // The login item must run the installed launcher in the support folder, with the path quoted,
    // and not the copy in the helpers folder.
    const std::string loginItem = readFile(locations.loginItemEntry());
    EXPECT_NE(loginItem.find("Exec=\"" + (locations.supportFolder() / "TesselLauncher").string() +
                             "\"\n"),
              std::string::npos)
        << loginItem;
    // The entry scripts/run installs, byte for byte: the driver knows the
    // application in front by it.
    EXPECT_EQ(readFile(locations.desktopEntry()), readFile(VNL_DESKTOP_ENTRY));
    // KDE Plasma grants its input to the installed MIDI server and agent.
    for (auto [entry, program] : {std::pair{KWinInputGrant::kServerEntry, "midi-server"},
                                  std::pair{KWinInputGrant::kAgentEntry, "TesselBackground"}}) {
        // Each grant must have both the Exec line for its installed program and the line listing
        // the KDE Wayland interfaces it grants.
        const std::string grant = readFile(locations.applicationsFolder / entry);
        for (const std::string& line :
             {"Exec=\"" + (locations.supportFolder() / program).string() + "\"\n",
              std::string("X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input,"
                          "org_kde_plasma_window_management,org_kde_kwin_keystate\n")}) {
            EXPECT_NE(grant.find(line), std::string::npos) << entry << ":\n" << grant;
        }
    }
    // Exactly one agent process runs, so the launcher started it once and nothing else did.
    EXPECT_EQ(SupportApplications::processesRunning(installedAgent()).size(), 1u);
    EXPECT_TRUE(installer->check().validInstallation());
    // No entry whose name starts with a dot may be left in the drivers folder after the copy.
    for (const auto& entry : fs::directory_iterator(locations.driversFolder)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }

    // No MIDI server runs: the setup page comes with both buttons enabled.
    installer->continueButton()->click();
    EXPECT_EQ(installer->installStage(), Installer::kSetupShown);
    // The dynamic_cast yields nullptr unless the page is the Tessel Ethernet setup view, which the
    // assertion rules out.
    auto* page = dynamic_cast<tesselEthernetSetupViewController*>(installer->setupViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(installer->cancelButton()->text(), "Setup Later");
    EXPECT_EQ(installer->continueButton()->text(), "Apply");
    EXPECT_TRUE(installer->cancelButton()->isEnabled());
    EXPECT_TRUE(installer->continueButton()->isEnabled());

    // The spy records each finished(int); front().front() is the result code of the first
    // emission.
    QSignalSpy finished(installer.get(), &QDialog::finished);
    page->portField()->setText("4000");
    // Apply stores port 4000 under VNL_Key_EthernetPort and closes during the click itself, so the
    // spy already holds one emission without processing events.
    installer->continueButton()->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().toInt(), Installer::kFinished);
    EXPECT_TRUE(installer->setupApplied());
    EXPECT_EQ(defaults->value(common::VNL_Key_EthernetPort)->int64(), 4000);
}

TEST_F(InstallerTest, InstallsOverAnOlderInstallationKeepingTheUsersFiles) {
    // Starts from a 1.0 installation plus a file of the user's and stale strings; the installer
    // replaces en.plist but leaves mine.txt alone.
    installByHand("1.0");
    writeFile(locations.supportFolder() / "mine.txt", "the user's");
    writeFile(locations.supportFolder() / "en.plist", "old strings");
    auto installer = makeInstaller(false);
    ASSERT_TRUE(installer->startInstall());
    install(*installer);
    EXPECT_EQ(readFile(locations.driversFolder / kDriver), "driver 2.0");
    EXPECT_EQ(readFile(locations.supportFolder() / "mine.txt"), "the user's");
    EXPECT_NE(readFile(locations.supportFolder() / "en.plist"), "old strings");

    // Without a setup page and without a MIDI server, "Finish" closes at once.
    QSignalSpy finished(installer.get(), &QDialog::finished);
    installer->continueButton()->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().toInt(), Installer::kFinished);
}

TEST_F(InstallerTest, ACopyThatFailsLeavesTheOldPluginAndSaysSo) {
    installByHand("1.0");
    // The new plug-in is bigger than the files this process may write.
    writeFile(locations.helpers / kDriver, std::string(2 * 1024 * 1024, 'x'));
    auto installer = makeInstaller();
    ASSERT_TRUE(installer->startInstall());
    // The old limits are saved so they can be put back straight after the click.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 1024 * 1024;
    // Ignoring SIGXFSZ means a write past the limit fails with an error instead of killing the
    // test process; the handler is saved for restoring.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    installer->continueButton()->click();  // the copies run before the click returns
    // Putting the limit and the handler back right after the click keeps the test's own later file
    // work outside the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    // The failed copy leaves the 1.0 plug-in's bytes and its version in place, and the message
    // names the target path it could not write.
    EXPECT_EQ(readFile(locations.driversFolder / kDriver), "driver 1.0");
    EXPECT_EQ(InstallationCheck::bundleVersion(locations.driversFolder / kDriver), "1.0")
        << "the version stays with its plug-in";
    EXPECT_TRUE(installer->message().contains(
        QString::fromStdString("cannot install " + (locations.driversFolder / kDriver).string())))
        << installer->message().toStdString();
    // The failed copy leaves no dot-named file in the drivers folder.
    for (const auto& entry : fs::directory_iterator(locations.driversFolder)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
    // The failure is reported but does not stop the install: the stages still reach kInstalled.
    EXPECT_TRUE(processUntil([&] { return installer->installStage() == Installer::kInstalled; },
                             std::chrono::seconds(10)))
        << "the installation goes on to Finish";
}

// Cancelling before any copy finishes with kCancelled and creates nothing, not even the support
// folder.
TEST_F(InstallerTest, CancelAtTheStartDoesNothing) {
    auto installer = makeInstaller();
    ASSERT_TRUE(installer->startInstall());
    QSignalSpy finished(installer.get(), &QDialog::finished);
    installer->cancelButton()->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().toInt(), Installer::kCancelled);
    EXPECT_FALSE(fs::exists(locations.driversFolder / kDriver));
    EXPECT_FALSE(fs::exists(locations.supportFolder()));
    EXPECT_FALSE(fs::exists(locations.loginItemEntry()));
}

TEST_F(InstallerTest, SetupLaterStoresNothingAndRefusedEntriesKeepTheWindowOpen) {
    auto installer = makeInstaller();
    ASSERT_TRUE(installer->startInstall());
    install(*installer);
    installer->continueButton()->click();
    auto* page = dynamic_cast<tesselEthernetSetupViewController*>(installer->setupViewController());
    ASSERT_NE(page, nullptr);

    QSignalSpy finished(installer.get(), &QDialog::finished);
    // 300 is outside the 0 to 255 range of an address part, so Apply is refused: no finished
    // signal, the stage stays kSetupShown and the page's message states the range.
    page->ipFields()[0]->setText("300");
    installer->continueButton()->click();
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_EQ(installer->installStage(), Installer::kSetupShown);
    EXPECT_TRUE(page->messageLabel()->text().contains("0 to 255"));

    // "Setup Later" finishes with kFinished, not kCancelled, because the install is already done,
    // and no IP address is stored.
    installer->cancelButton()->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().front().toInt(), Installer::kFinished);
    EXPECT_FALSE(installer->setupApplied());
    EXPECT_FALSE(defaults->value(common::VNL_Key_IPAddress).has_value());
}

}  // namespace
}  // namespace vnl::shell::test
