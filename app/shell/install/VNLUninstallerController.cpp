/*
 * Removes the installed components after the user confirms, then closes through
 * done(kStopResponse) when cancelled or finished. okayUninstall does all the removal on this
 * thread: it disables the login item and stops the support programs, deletes the driver, desktop
 * entry, KWin entries, shell extension and support folder, and adds each failure to notRemoved_
 * without stopping the rest. If a MIDI server still runs, restart_ then awaits it and
 * midiServerDone reports the outcome. complete writes the closing text with the failure list and
 * sets uninstallStage_ to kDone, after which the button that said "Uninstall" closes the window.
 */
#include "app/shell/install/VNLUninstallerController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "app/shell/WindowFramePlace.h"
#include "app/shell/install/ComponentInstaller.h"
#include "app/shell/install/InstallationCheck.h"
#include "app/shell/install/KWinInputGrant.h"
#include "app/shell/install/LoginItem.h"
#include "app/shell/install/SupportApplications.h"
#include "app/surface/kit/QtOwnership.h"
#include "platform/gnome/ShellExtensionSwitch.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;
using surface::adoptChild;

// %1 is filled with the application name in startUninstall.
constexpr char kQuestion[] = "Do you want to uninstall the %1 software components?";
constexpr char kQuitMidiWarning[] =
    "The MIDI server is stopped during the removal, so that it lets go of the driver: MIDI "
    "programs lose their connection to it until they start it again.";
constexpr char kComplete[] = "Uninstall Complete!";
constexpr char kWaitingText[] = "Waiting for MIDI Server…";
// Only shown when the MIDI server wait ends with an outcome other than StillRunning.
constexpr char kAccountsNote[] =
    "If there are multiple user accounts on this computer, please don't delete this application "
    "until the %1 software has been uninstalled from all accounts.";
constexpr char kMidiNotRestarted[] = "Couldn't restart MIDI Server";
constexpr int kMessageWidth = 420;

}  // namespace

VNLUninstallerController::VNLUninstallerController(ProductNames names, InstallLocations locations,
                                                   QWidget* parent)
    : QDialog(parent),
      names_(std::move(names)),
      locations_(std::move(locations)),
      restart_(locations_) {
    setWindowTitle(QString::fromStdString(names_.applicationName) + " Uninstaller");
    setModal(true);
    auto* window = adoptChild(this, std::make_unique<QVBoxLayout>());
    setLayout(window);
    // The window follows its text: the closing text is longer than the
    // question, and a window kept at the question's size would cut it off.
    window->setSizeConstraint(QLayout::SetFixedSize);
    messageField_ = adoptChild(this, std::make_unique<QLabel>());
    messageField_->setWordWrap(true);
    messageField_->setMinimumWidth(kMessageWidth);
    messageField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    quitMIDIWarningField_ = adoptChild(this, std::make_unique<QLabel>(kQuitMidiWarning));
    quitMIDIWarningField_->setWordWrap(true);
    window->addWidget(messageField_);
    window->addWidget(quitMIDIWarningField_);
    auto buttonRow = std::make_unique<QHBoxLayout>();
    QHBoxLayout* buttons = buttonRow.get();
    midiServerProgress_ = adoptChild(this, std::make_unique<QProgressBar>());
    // Shown only while okayUninstall waits for the MIDI server; range 0..0 makes it a busy
    // indicator.
    midiServerProgress_->hide();
    cancelButton_ = adoptChild(this, std::make_unique<QPushButton>("Cancel"));
    okayButton_ = adoptChild(this, std::make_unique<QPushButton>("Uninstall"));
    buttons->addWidget(midiServerProgress_);
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    buttons->addWidget(okayButton_);
    window->addLayout(buttonRow.release());
    connect(okayButton_, &QPushButton::clicked, this, [this] { okayUninstall(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelUninstall(); });
}

// Resets the stage and the failure list, so a window shown again starts from the question and not
// from an earlier run's results.
void VNLUninstallerController::startUninstall() {
    uninstallStage_ = kWaiting;
    notRemoved_.clear();
    messageField_->setText(QString(kQuestion).arg(QString::fromStdString(names_.applicationName)));
    cancelButton_->show();
    cancelButton_->setEnabled(true);
    okayButton_->setText("Uninstall");
    okayButton_->show();
    okayButton_->setEnabled(true);
    quitMIDIWarningField_->show();
    if (ownerWindow_) {
        WindowFramePlace::standOver(*this, *ownerWindow_);
    }
    show();
    raise();
    activateWindow();
}

void VNLUninstallerController::okayUninstall() {
    // After the question, this button reads "Finish" or "Finished" and only closes the window.
    if (uninstallStage_ != kWaiting) {
        done(kStopResponse);
        return;
    }
    // Nothing is removed; complete still moves the stage to kDone, so the next press closes.
    if (!locations_.usable()) {
        complete("There is no home folder to uninstall from.");
        return;
    }
    // With the stage still kWaiting and Cancel hidden, reject ignores a close until complete runs.
    cancelButton_->hide();
    okayButton_->setEnabled(false);
    // Must run before the removals, so that no running program holds or restarts what is deleted.
    const std::size_t stopped = terminateBackgroundApps();
    const fs::path driver = locations_.driversFolder / names_.driverName;
    removeComponentAtPath(driver);
    removeComponentAtPath(InstallLocations::infoDictionaryOf(driver));
    removeComponentAtPath(locations_.desktopEntry());
    for (const fs::path& entry : KWinInputGrant::entries(locations_)) {
        removeComponentAtPath(entry);
    }
    removeShellExtension();
    // One program stopped is the agent alone: nothing else of ours uses the
    // folder, so it goes whole. Otherwise what the installer put there goes,
    // and the folder with it when nothing else is left in it.
    if (stopped == 1) {
        removeComponentAtPath(locations_.supportFolder());
    } else {
        removeInstalledSupport();
    }
    // The parent goes only once the drivers folder itself has gone and left it empty.
    removeFolderIfEmpty(locations_.driversFolder);
    removeFolderIfEmpty(locations_.driversFolder.parent_path());
    quitMIDIWarningField_->hide();
    okayButton_->setText("Finish");
    // With no server running there is nothing to wait for, and the text is final at once.
    if (!InstallationCheck::isMIDIServerRunning()) {
        complete(kComplete);
        return;
    }
    messageField_->setText(kWaitingText);
    midiServerProgress_->setRange(0, 0);
    midiServerProgress_->show();
    // LeaveStopped keeps the server down afterwards; midiServerDone runs when it has quit or
    // kMidiServerWait has passed.
    restart_.begin(
        kMidiServerWait, [this](MidiServerRestart::Outcome outcome) { midiServerDone(outcome); },
        MidiServerRestart::AfterQuit::LeaveStopped);
}

void VNLUninstallerController::cancelUninstall() {
    uninstallStage_ = kCancelled;
    done(kStopResponse);
}

// In kWaiting a close is Cancel only while Cancel shows; afterwards it closes only when the button
// is enabled, which it is after complete and not during the MIDI server wait. For example, closing
// while "Waiting for MIDI Server…" is shown does nothing.
void VNLUninstallerController::reject() {
    if (uninstallStage_ != kWaiting || cancelButton_->isVisible()) {
        if (uninstallStage_ == kWaiting) {
            cancelUninstall();
        } else if (okayButton_->isEnabled()) {
            done(kStopResponse);
        }
    }
}

// The login item goes first, so nothing starts the agent again while it is removed.
std::size_t VNLUninstallerController::terminateBackgroundApps() {
    if (auto failed = LoginItem::disable(locations_.loginItemEntry())) {
        notRemoved_.push_back(*failed);
    }
    // The count is what okayUninstall uses to decide whether the whole support folder can go.
    return SupportApplications::terminateIn(locations_.supportFolder()).size();
}

// The shell that runs keeps the extension until the user logs out; from the
// next login on it is neither enabled nor there.
void VNLUninstallerController::removeShellExtension() {
    std::error_code error;
    // Without an installed extension, GNOME is not asked to disable anything.
    if (!fs::exists(locations_.shellExtension(), error)) {
        return;
    }
    if (auto failed = gnome::ShellExtensionSwitch::disable(InstallLocations::kShellExtension)) {
        notRemoved_.push_back(*failed);
    }
    removeComponentAtPath(locations_.shellExtension());
}

void VNLUninstallerController::removeComponentAtPath(const fs::path& path) {
    if (auto failed = ComponentInstaller::remove(path)) {
        notRemoved_.push_back(*failed);
    }
}

// The agent, its launcher and whatever else the application carries for the
// support folder; the user's own files there stay.
void VNLUninstallerController::removeInstalledSupport() {
    const fs::path installed = locations_.supportFolder();
    // The set drops duplicates when the carried folder also holds the agent or launcher, and keeps
    // these two names even when that folder cannot be read and the loop adds nothing.
    std::set<fs::path> entries = {names_.backgroundAppName, names_.launcherAppName};
    std::error_code error;
    const fs::path carried = locations_.helpers / InstallLocations::kSupportFolderName;
    for (const fs::directory_entry& entry : fs::directory_iterator(carried, error)) {
        entries.insert(entry.path().filename());
    }
    for (const fs::path& entry : entries) {
        removeComponentAtPath(installed / entry);
    }
    removeFolderIfEmpty(installed);
}

void VNLUninstallerController::removeFolderIfEmpty(const fs::path& folder) {
    std::error_code error;
    // is_directory is false for a missing folder, and the error check keeps an unreadable folder
    // from counting as empty.
    if (fs::is_directory(folder, error) && fs::is_empty(folder, error) && !error) {
        removeComponentAtPath(folder);
    }
}

void VNLUninstallerController::midiServerDone(MidiServerRestart::Outcome outcome) {
    midiServerProgress_->setRange(0, 1);
    midiServerProgress_->hide();
    // The button keeps its "Finish" text and the accounts note is left out.
    if (outcome == MidiServerRestart::Outcome::StillRunning) {
        complete(kMidiNotRestarted);
        return;
    }
    okayButton_->setText("Finished");
    complete(QString(kComplete) + "\n\n" +
             QString(kAccountsNote).arg(QString::fromStdString(names_.applicationName)));
}

// Each path that could not be removed gets its own indented line under the given text, e.g. two
// failures add three lines.
void VNLUninstallerController::complete(const QString& text) {
    uninstallStage_ = kDone;
    QString message = text;
    if (!notRemoved_.empty()) {
        message += "\n\nCould not remove:";
        for (const std::string& item : notRemoved_) {
            message += "\n    " + QString::fromStdString(item);
        }
    }
    messageField_->setText(message);
    cancelButton_->hide();
    okayButton_->show();
    okayButton_->setEnabled(true);
}

}  // namespace vnl::shell
