#pragma once
// The installer window. When the installed components are not usable it
// offers to install them: the driver plug-in, the support folder (the agent
// and its launcher), the login item that starts the launcher at each login;
// it starts the agent through the launcher, restarts the MIDI server so that
// it loads the new driver, and, for products that have one, shows the
// first-run setup page in the same window.
//
// Stages: 0 waiting for "Install", 1 cancelled, 2 driver, 3 support folder,
// 4 agent, 5 nothing, 6 installed (waiting for "Finish"), 7 setup page
// (waiting for "Apply" or "Setup Later"), 8 finished. The window closes with
// the code 1 or 8 (QDialog::finished). Nothing here blocks: the agent's start
// and the MIDI server's restart are awaited with 0.1 s timers, the window
// showing its progress. Where GNOME Shell is installed the support stage also
// installs our GNOME Shell extension and enables it, asking GNOME's settings
// and the running shell with a deadline of a few seconds each.

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/ProductNames.h"
#include "app/shell/install/InstallLocations.h"
#include "app/shell/install/InstallationCheck.h"
#include "app/shell/install/MidiServerRestart.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace vnl::prefs {
class Domain;
}

namespace vnl::shell {

class VNLSetupViewController;

class VNLInstallerController : public QDialog {
  public:
    enum Stage : std::uint64_t {
        kWaiting = 0,
        kCancelled = 1,
        kDriverStage = 2,
        kSupportStage = 3,
        kAgentStage = 4,
        kNoWork = 5,
        kInstalled = 6,
        kSetupShown = 7,
        kFinished = 8,
    };
    // Names the menu item that starts the installer as the menu bar shows it.
    static constexpr char kInstallText[] =
        "Additional software components must be installed in order for the control surface to "
        "function. This installation only takes place the first time you run the software, "
        "after an update, or when you choose \"Install…\" from the TesselQV menu.";
    static constexpr std::chrono::milliseconds kMidiServerWait{7000};
    // Support programs asked to quit have this long before they are ended.
    static constexpr std::chrono::milliseconds kQuitWait{3000};
    // The agent that the launcher starts shows up within this time.
    static constexpr std::chrono::milliseconds kAgentWait{5000};
    static constexpr std::chrono::milliseconds kPollInterval{100};

    VNLInstallerController(ProductNames names, bool needsSetup, InstallLocations locations,
                           prefs::Domain& defaults, QWidget* parent = nullptr);
    ~VNLInstallerController() override;

    // Shows the window, unless the installed components are usable: then
    // nothing is shown and the answer is false.
    bool startInstall();
    // The window the installer belongs to (the main window): it stands above
    // it, centred over it.
    void setOwnerWindow(QWidget* window) { ownerWindow_ = window; }

    void initiateInstall();
    void cancelInstall();

    std::uint64_t installStage() const { return installStage_; }
    bool setupApplied() const { return setupApplied_; }
    const InstallationCheck& check() const { return check_; }

    QLabel* messageField() const { return messageField_; }
    // The progress text, line by line; the field shows it with room under
    // its separator lines.
    const QString& message() const { return message_; }
    QLabel* quitMIDIWarningField() const { return quitMIDIWarningField_; }
    QLabel* restartMIDILable() const { return restartMIDILable_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* continueButton() const { return continueButton_; }
    QProgressBar* progress() const { return progress_; }
    VNLSetupViewController* setupViewController() const { return setupViewController_; }

  protected:
    void reject() override;

  private:
    // Runs the stages from the current one to "installed"; the agent's stage
    // goes on when the agent has started (or has not, in time).
    void runStages();
    // The work of the current stage; false when it goes on later.
    bool continueInstall();
    std::optional<std::string> installResource(const std::filesystem::path& resource,
                                               const std::filesystem::path& destination);
    std::optional<std::string> installVarnelSupport();
    std::optional<std::string> installDesktopEntry();
    // What the user must know of it, a line each.
    std::vector<std::string> installShellExtension();
    void terminateBackgroundApps();
    void startAgent();
    void agentStageDone(const std::string& outcome);
    void reapLauncher(int attempts);
    void runSetup();
    // Whether a MIDI server runs that started before the driver was installed.
    bool serverHoldsAnOldDriver() const;
    void waitForMidiServer();
    void midiServerDone(MidiServerRestart::Outcome outcome);
    void endInstall(Stage code);

    void setMessage(const QString& text);
    void append(const QString& text);
    // Runs `step` every 0.1 s until it answers true.
    void poll(std::function<bool()> step);

    ProductNames names_;
    bool needsSetup_;
    InstallLocations locations_;
    prefs::Domain& defaults_;
    InstallationCheck check_;
    MidiServerRestart restart_;
    std::uint64_t installStage_ = kWaiting;
    bool setupApplied_ = false;
    std::vector<pid_t> stoppedApplications_;
    // A MIDI server ran when the installation began, other than the support
    // folder's (which stops with the support applications).
    bool serverRanBefore_ = false;
    pid_t launcherProcess_ = -1;
    QTimer poller_;
    std::function<bool()> pollStep_;

    QVBoxLayout* containerView_ = nullptr;  // widgets are owned as Qt children
    QWidget* messageView_ = nullptr;
    QLabel* messageField_ = nullptr;
    QString message_;
    QLabel* quitMIDIWarningField_ = nullptr;
    QLabel* restartMIDILable_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* continueButton_ = nullptr;
    VNLSetupViewController* setupViewController_ = nullptr;
    QPointer<QWidget> ownerWindow_;
};

}  // namespace vnl::shell
