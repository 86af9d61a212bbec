#pragma once
// The uninstaller window: removes what the installer put into the user's
// folders. It removes the login item first, asks the support folder's
// programs to quit, deletes the driver plug-in, the application's desktop
// entry, KDE's input grants, the GNOME Shell extension (taken out of GNOME's
// settings too) and what the installer put into the support folder (the whole
// folder when exactly one of its programs was running, normally the agent;
// otherwise the user's own files there stay), then the folders left empty,
// and stops the MIDI server so that it no longer holds the driver (the next
// MIDI client starts it again, without the driver). What
// could not be removed is listed in the final text.
//
// Stages: 0 waiting for "Uninstall", 1 done, 2 cancelled. The MIDI server
// is awaited with 0.1 s timers; the window stays responsive.

#include <QDialog>
#include <QPointer>
#include <chrono>
#include <string>
#include <vector>

#include "app/shell/ProductNames.h"
#include "app/shell/install/InstallLocations.h"
#include "app/shell/install/MidiServerRestart.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vnl::shell {

class VNLUninstallerController : public QDialog {
  public:
    enum Stage : std::uint64_t { kWaiting = 0, kDone = 1, kCancelled = 2 };
    static constexpr std::chrono::milliseconds kMidiServerWait{10000};
    // The code the window closes with, whatever the stage.
    static constexpr int kStopResponse = -1000;

    VNLUninstallerController(ProductNames names, InstallLocations locations,
                             QWidget* parent = nullptr);

    // Shows the window at stage 0 (again, for a later uninstall).
    void startUninstall();
    // The window the uninstaller belongs to (the main window): it stands
    // above it, centred over it.
    void setOwnerWindow(QWidget* window) { ownerWindow_ = window; }
    void okayUninstall();
    void cancelUninstall();

    std::uint64_t uninstallStage() const { return uninstallStage_; }
    const std::vector<std::string>& notRemoved() const { return notRemoved_; }

    QLabel* messageField() const { return messageField_; }
    QLabel* quitMIDIWarningField() const { return quitMIDIWarningField_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* okayButton() const { return okayButton_; }
    QProgressBar* midiServerProgress() const { return midiServerProgress_; }

  protected:
    void reject() override;

  private:
    std::size_t terminateBackgroundApps();
    void removeShellExtension();
    void removeComponentAtPath(const std::filesystem::path& path);
    void removeInstalledSupport();
    void removeFolderIfEmpty(const std::filesystem::path& folder);
    void midiServerDone(MidiServerRestart::Outcome outcome);
    void complete(const QString& text);

    ProductNames names_;
    InstallLocations locations_;
    MidiServerRestart restart_;
    std::uint64_t uninstallStage_ = kWaiting;
    std::vector<std::string> notRemoved_;

    QLabel* messageField_ = nullptr;  // widgets are owned as Qt children
    QLabel* quitMIDIWarningField_ = nullptr;
    QProgressBar* midiServerProgress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* okayButton_ = nullptr;
    QPointer<QWidget> ownerWindow_;
};

}  // namespace vnl::shell
