#include "app/shell/install/VNLInstallerController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "app/shell/WindowFramePlace.h"
#include "app/shell/install/ComponentInstaller.h"
#include "app/shell/install/KWinInputGrant.h"
#include "app/shell/install/LoginItem.h"
#include "app/shell/install/SupportApplications.h"
#include "app/shell/setup/SetupPageFactory.h"
#include "app/shell/setup/VNLSetupViewController.h"
#include "app/surface/kit/QtOwnership.h"
#include "platform/gnome/ShellExtensionInstaller.h"
#include "platform/gnome/ShellExtensionSwitch.h"
#include "platform/log/Log.h"
#include "platform/workspace/ProcessLauncher.h"

namespace vnl::shell {

namespace {

namespace fs = std::filesystem;
using surface::adoptChild;
using Clock = std::chrono::steady_clock;

constexpr char kQuitMidiWarning[] =
    "The MIDI server restarts during the installation: MIDI programs lose their connection to it "
    "for a moment.";
constexpr char kRestartingMidi[] = "Restarting the MIDI server…";
constexpr char kMidiNotRestarted[] = "Couldn't restart MIDI Server";
constexpr char kSeparatorLine[] = "________";
// The underscores of a separator reach the bottom of their line: the line
// after it keeps this much more room above it.
constexpr int kSeparatorGap = 6;
constexpr int kMessageWidth = 460;
constexpr int kReapAttempts = 50;

// The progress text as the field shows it: a block per line, spaces kept,
// room under each separator.
QString shownMessage(const QString& text) {
    QString html;
    for (const QString& line : text.split('\n')) {
        const int gap = line == kSeparatorLine ? kSeparatorGap : 0;
        html += QString("<div style=\"white-space:pre-wrap; margin-bottom:%1px\">%2</div>")
                    .arg(QString::number(gap), line.toHtmlEscaped());
    }
    return html;
}

std::unique_ptr<QLabel> textField(const QString& text = {}) {
    auto label = std::make_unique<QLabel>(text);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Where a frame of `size` with its top-left corner at `place` goes to lie
// on `screen` whole, moved as little as it takes (its top-left part on the
// screen where it is larger).
QPoint onScreen(const QPoint& place, const QSize& size, const QRect& screen) {
    const auto along = [](int at, int length, int first, int room) {
        return std::max(first, std::min(at, first + room - length));
    };
    return {along(place.x(), size.width(), screen.x(), screen.width()),
            along(place.y(), size.height(), screen.y(), screen.height())};
}

}  // namespace

VNLInstallerController::VNLInstallerController(ProductNames names, bool needsSetup,
                                               InstallLocations locations, prefs::Domain& defaults,
                                               QWidget* parent)
    : QDialog(parent),
      names_(std::move(names)),
      needsSetup_(needsSetup),
      locations_(std::move(locations)),
      defaults_(defaults),
      check_(locations_, names_.driverName, names_.backgroundAppName),
      restart_(locations_) {
    setWindowTitle(QString::fromStdString(names_.applicationName) + " Installer");
    setModal(true);
    poller_.setInterval(kPollInterval);
    connect(&poller_, &QTimer::timeout, this, [this] {
        // A step may hand over to the next one, which replaces it while it runs.
        const std::function<bool()> step = pollStep_;
        if (step && step()) {
            poller_.stop();
        }
    });

    auto* window = adoptChild(this, std::make_unique<QVBoxLayout>());
    setLayout(window);
    // The window follows its content (the log, the setup page) and the user
    // does not resize it: a window manager then draws no resize handle along
    // its bottom edge, under the buttons.
    window->setSizeConstraint(QLayout::SetFixedSize);
    // Nested layouts belong to the layout that holds them.
    auto container = std::make_unique<QVBoxLayout>();
    containerView_ = container.get();
    window->addLayout(container.release());
    messageView_ = adoptChild(this, std::make_unique<QWidget>());
    auto* messages = adoptChild(messageView_, std::make_unique<QVBoxLayout>());
    messageView_->setLayout(messages);
    messageField_ = adoptChild(messageView_, textField());
    messageField_->setTextFormat(Qt::RichText);
    messageField_->setMinimumWidth(kMessageWidth);
    quitMIDIWarningField_ = adoptChild(messageView_, textField(kQuitMidiWarning));
    messages->addWidget(messageField_);
    messages->addWidget(quitMIDIWarningField_);
    messages->addStretch();
    containerView_->addWidget(messageView_);

    restartMIDILable_ = adoptChild(this, textField(kRestartingMidi));
    progress_ = adoptChild(this, std::make_unique<QProgressBar>());
    auto buttonRow = std::make_unique<QHBoxLayout>();
    QHBoxLayout* buttons = buttonRow.get();
    cancelButton_ = adoptChild(this, std::make_unique<QPushButton>("Cancel"));
    continueButton_ = adoptChild(this, std::make_unique<QPushButton>("Install"));
    continueButton_->setDefault(true);
    buttons->addWidget(progress_);
    buttons->addWidget(restartMIDILable_, 1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(continueButton_);
    window->addLayout(buttonRow.release());
    connect(continueButton_, &QPushButton::clicked, this, [this] { initiateInstall(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelInstall(); });
}

VNLInstallerController::~VNLInstallerController() = default;

// ---- Start ---------------------------------------------------------------------------

bool VNLInstallerController::startInstall() {
    cancelButton_->setText("Cancel");
    cancelButton_->show();
    cancelButton_->setEnabled(true);
    restartMIDILable_->hide();
    progress_->hide();
    progress_->setRange(0, 1);
    if (!locations_.usable()) {
        log::error("no home folder to install the components into");
        return false;
    }
    if (check_.validInstallation()) {
        log::info("the installed components are usable; no installation");
        return false;
    }
    setMessage(kInstallText);
    continueButton_->setText("Install");
    continueButton_->show();
    continueButton_->setEnabled(true);
    quitMIDIWarningField_->show();
    installStage_ = kWaiting;
    if (ownerWindow_) {
        WindowFramePlace::standOver(*this, *ownerWindow_);
    }
    show();
    raise();
    activateWindow();
    return true;
}

// ---- Buttons -------------------------------------------------------------------------

void VNLInstallerController::initiateInstall() {
    switch (installStage_) {
        case kInstalled:
            if (needsSetup_) {
                installStage_ = kSetupShown;
                cancelButton_->setText("Setup Later");
                cancelButton_->show();
                continueButton_->setText("Apply");
                runSetup();
                return;
            }
            installStage_ = kFinished;
            if (!serverHoldsAnOldDriver()) {
                endInstall(kFinished);
                return;
            }
            log::info("the MIDI server runs; restarting it before the installer closes");
            waitForMidiServer();
            return;
        case kSetupShown:
            // Entries the page refuses keep the window open with the page's message.
            if (setupViewController_ && !setupViewController_->finishSetup()) {
                return;
            }
            setupApplied_ = setupViewController_ != nullptr;
            installStage_ = kFinished;
            endInstall(kFinished);
            return;
        case kWaiting:
            quitMIDIWarningField_->hide();
            serverRanBefore_ =
                InstallationCheck::isMIDIServerRunning() &&
                SupportApplications::processesRunning(locations_.installedMidiServer()).empty();
            terminateBackgroundApps();
            installStage_ = kDriverStage;
            runStages();
            return;
        default:
            return;
    }
}

void VNLInstallerController::cancelInstall() {
    installStage_ = installStage_ == kSetupShown ? kFinished : kCancelled;
    endInstall(static_cast<Stage>(installStage_));
}

// Closing the window is "Cancel" (or "Setup Later") while that button is there
// to press; while the installer works it stays open.
void VNLInstallerController::reject() {
    if (cancelButton_->isVisible() && cancelButton_->isEnabled()) {
        cancelInstall();
    }
}

void VNLInstallerController::endInstall(Stage code) {
    poller_.stop();
    log::info("installer ends: %s", code == kFinished ? "finished" : "cancelled");
    done(static_cast<int>(code));
}

// ---- Stages --------------------------------------------------------------------------

void VNLInstallerController::runStages() {
    while (continueInstall()) {
        if (installStage_ > kNoWork) {
            return;
        }
        ++installStage_;
    }
}

bool VNLInstallerController::continueInstall() {
    switch (installStage_) {
        case kDriverStage: {
            setMessage("installing midi driver");
            cancelButton_->hide();
            continueButton_->hide();
            std::error_code error;
            fs::create_directories(locations_.driversFolder, error);
            if (error) {
                append(QString::fromStdString("cannot make " + locations_.driversFolder.string() +
                                              ": " + error.message()));
                return true;
            }
            const fs::path driver = locations_.driversFolder / names_.driverName;
            if (auto failed = installResource(names_.driverName, driver)) {
                append(QString::fromStdString(*failed));
                return true;
            }
            // The version goes in after the plug-in, so it never names a plug-in
            // that is not there.
            const fs::path info = InstallLocations::infoDictionaryOf(names_.driverName);
            if (fs::exists(locations_.helpers / info, error)) {
                if (auto failed =
                        installResource(info, InstallLocations::infoDictionaryOf(driver))) {
                    append(QString::fromStdString(*failed));
                }
            }
            return true;
        }
        case kSupportStage:
            setMessage(message_ + "\n" + kSeparatorLine +
                       "\ninstalling application support");
            if (auto failed = installVarnelSupport()) {
                append(QString::fromStdString(*failed));
            }
            if (auto failed = installDesktopEntry()) {
                append(QString::fromStdString(*failed));
            }
            for (const std::string& note : installShellExtension()) {
                append(QString::fromStdString(note));
            }
            if (auto failed = KWinInputGrant::install(locations_, names_.backgroundAppName)) {
                append(QString::fromStdString(*failed));
            }
            return true;
        case kAgentStage:
            setMessage(message_ + "\n" + kSeparatorLine +
                       "\ninstalling background application");
            startAgent();
            return false;
        case kNoWork:
            return true;
        case kInstalled:
            setMessage(message_ + "\n" + kSeparatorLine +
                       "\n*** Click Finish to continue ***");
            continueButton_->setText("Finish");
            continueButton_->show();
            return true;
        default:
            return true;
    }
}

std::optional<std::string> VNLInstallerController::installResource(const fs::path& resource,
                                                                   const fs::path& destination) {
    return ComponentInstaller::install(locations_.helpers / resource, destination);
}

std::optional<std::string> VNLInstallerController::installVarnelSupport() {
    const fs::path installed = locations_.supportFolder();
    std::error_code error;
    if (!fs::exists(installed, error)) {
        fs::create_directories(locations_.supportParent, error);
        return installResource(InstallLocations::kSupportFolderName, installed);
    }
    // An installed folder keeps what only it holds; what the application
    // carries replaces its namesakes. The last failure is the one reported.
    std::optional<std::string> failed;
    std::vector<fs::path> entries;
    const fs::path carried = locations_.helpers / InstallLocations::kSupportFolderName;
    for (const fs::directory_entry& entry : fs::directory_iterator(carried, error)) {
        entries.push_back(entry.path().filename());
    }
    if (error) {
        return "cannot read " + carried.string() + ": " + error.message();
    }
    std::ranges::sort(entries);
    for (const fs::path& entry : entries) {
        if (auto entryFailed = installResource(
                fs::path(InstallLocations::kSupportFolderName) / entry, installed / entry)) {
            failed = entryFailed;
        }
    }
    return failed;
}

// The same entry scripts/run installs, from the same template: the driver
// recognises the application in front by it.
std::optional<std::string> VNLInstallerController::installDesktopEntry() {
    std::error_code error;
    fs::create_directories(locations_.applicationsFolder, error);
    if (error) {
        return "cannot make " + locations_.applicationsFolder.string() + ": " + error.message();
    }
    return installResource(InstallLocations::kDesktopEntry, locations_.desktopEntry());
}

// On GNOME's Wayland session only our GNOME Shell extension tells which
// window is in front. It goes in where GNOME Shell is installed and the
// application carries it, answering the agent and the MIDI server it
// installs; enabling it asks GNOME's settings and the running shell, each
// with a deadline of a few seconds, on this thread.
std::vector<std::string> VNLInstallerController::installShellExtension() {
    std::error_code error;
    const fs::path variants = locations_.helpers / InstallLocations::kShellExtensionVariants;
    if (!gnome::ShellExtensionSwitch::shellInstalled() || !fs::exists(variants, error)) {
        return {};
    }
    gnome::ShellExtensionInstaller::Request request;
    request.variants = variants;
    request.extensions = locations_.shellExtensionsFolder;
    request.callers = {locations_.installedMidiServer(),
                       locations_.supportFolder() / names_.backgroundAppName};
    request.shellVersion = gnome::ShellExtensionSwitch::installedVersion();
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    request.wayland = wayland != nullptr && *wayland != '\0';
    return gnome::ShellExtensionInstaller::install(request).notes;
}

void VNLInstallerController::terminateBackgroundApps() {
    stoppedApplications_ = SupportApplications::terminateIn(locations_.supportFolder());
}

// The agent starts as it will at each login: the login item's launcher
// starts it. Support programs stopped before the copy must be gone first, or
// the launcher would find the old agent still running.
void VNLInstallerController::startAgent() {
    const auto quitBy = Clock::now() + kQuitWait;
    poll([this, quitBy] {
        const bool someAlive =
            std::ranges::any_of(stoppedApplications_, SupportApplications::alive);
        if (someAlive && Clock::now() < quitBy) {
            return false;
        }
        SupportApplications::kill(stoppedApplications_);
        stoppedApplications_.clear();

        const fs::path launcher = locations_.supportFolder() / names_.launcherAppName;
        if (auto failed =
                LoginItem::enable(locations_.helpers / InstallLocations::kLoginItemTemplate,
                                  launcher, locations_.loginItemEntry())) {
            append(QString::fromStdString(*failed));
        }
        std::error_code error;
        launcherProcess_ = SupportApplications::launch(launcher, error);
        if (error) {
            agentStageDone("cannot start " + launcher.string() + ": " + error.message());
            return true;
        }
        const fs::path agent = locations_.supportFolder() / names_.backgroundAppName;
        const auto startedBy = Clock::now() + kAgentWait;
        pollStep_ = [this, agent, startedBy] {
            if (launcherProcess_ > 0 && !SupportApplications::alive(launcherProcess_)) {
                launcherProcess_ = -1;
            }
            if (!SupportApplications::processesRunning(agent).empty()) {
                agentStageDone("background application installed");
                return true;
            }
            if (Clock::now() >= startedBy) {
                agentStageDone("background application did not start: " + agent.string());
                return true;
            }
            return false;
        };
        return false;
    });
}

void VNLInstallerController::agentStageDone(const std::string& outcome) {
    append(QString::fromStdString(outcome));
    reapLauncher(kReapAttempts);
    ++installStage_;
    QMetaObject::invokeMethod(
        this, [this] { runStages(); }, Qt::QueuedConnection);
}

// The launcher quits as soon as it has started the agent; it is our child.
void VNLInstallerController::reapLauncher(int attempts) {
    if (launcherProcess_ <= 0 || !SupportApplications::alive(launcherProcess_)) {
        launcherProcess_ = -1;
        return;
    }
    if (attempts > 0) {
        QTimer::singleShot(kPollInterval, this, [this, attempts] { reapLauncher(attempts - 1); });
    }
}

void VNLInstallerController::poll(std::function<bool()> step) {
    pollStep_ = std::move(step);
    poller_.start();
}

// ---- Setup page and the MIDI server ---------------------------------------------------------

void VNLInstallerController::runSetup() {
    std::unique_ptr<VNLSetupViewController> page =
        makeSetupViewController(names_.controllerName, defaults_);
    // Without a page the window keeps its message; "Apply" then writes nothing.
    if (!page) {
        return;
    }
    setupViewController_ = page.get();
    // The window grows to the right and downwards: its frame's top-left
    // corner stays where it is unless the grown frame would then run off its
    // screen.
    const QPoint corner = WindowFramePlace::framePosition(*this);
    // The layout hands back the message view's item, which is ours to free.
    const std::unique_ptr<QLayoutItem> replaced(
        containerView_->replaceWidget(messageView_, page.release()));
    messageView_->hide();
    setupViewController_->show();
    adjustSize();
    WindowFramePlace::putAt(
        *this, onScreen(corner, frameGeometry().size(), screen()->availableGeometry()));
    if (serverHoldsAnOldDriver()) {
        waitForMidiServer();
    }
}

// A server the installed agent started (from the installed support folder)
// loaded the installed driver; only one that ran before is restarted.
bool VNLInstallerController::serverHoldsAnOldDriver() const {
    return serverRanBefore_ && InstallationCheck::isMIDIServerRunning();
}

void VNLInstallerController::waitForMidiServer() {
    progress_->setRange(0, 0);
    progress_->show();
    cancelButton_->setEnabled(false);
    continueButton_->setEnabled(false);
    restartMIDILable_->setText(kRestartingMidi);
    restartMIDILable_->show();
    restart_.begin(kMidiServerWait,
                   [this](MidiServerRestart::Outcome outcome) { midiServerDone(outcome); });
}

void VNLInstallerController::midiServerDone(MidiServerRestart::Outcome outcome) {
    progress_->setRange(0, 1);
    progress_->hide();
    if (!needsSetup_) {
        endInstall(kFinished);
        return;
    }
    if (outcome == MidiServerRestart::Outcome::StillRunning) {
        restartMIDILable_->setText(kMidiNotRestarted);
        cancelButton_->setEnabled(true);
        return;
    }
    restartMIDILable_->hide();
    cancelButton_->setEnabled(installStage_ != kFinished);
    continueButton_->setEnabled(true);
}

// ---- Message field ----------------------------------------------------------------------

void VNLInstallerController::setMessage(const QString& text) {
    message_ = text;
    messageField_->setText(shownMessage(message_));
}

void VNLInstallerController::append(const QString& text) {
    setMessage(message_ + "\n    " + text);
}

}  // namespace vnl::shell
