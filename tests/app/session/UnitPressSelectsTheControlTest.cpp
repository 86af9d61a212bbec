// The suite as an installer-made setup runs it: the application's installer
// puts the built plug-in, agent, launcher and desktop entry into private
// folders, midi-server loads the installed plug-in, the driver talks to the
// unit simulator, and TesselQV runs on a private X server in front. A control
// operated on the unit is then the control the application selects.

#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "VNLCommon/VNL_KeyStrings.h"
#include "app/shell/ProductNames.h"
#include "app/shell/install/InstallLocations.h"
#include "app/shell/install/SupportApplications.h"
#include "app/shell/install/VNLInstallerController.h"
#include "platform/midi/ServerControl.h"
#include "platform/prefs/FileDomain.h"
#include "platform/prefs/XdgFolders.h"
#include "platform/workspace/ProcessTable.h"
#include "tests/app/session/ApplicationSession.h"
#include "tests/app/session/FrontWindow.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::shell {
namespace {

using namespace std::chrono_literals;
using vnl::test::eventually;
using vnl::test::ScopedEnv;

constexpr char kLoopback[] = "127.0.0.1";
// The right-hand encoder 1 turned one step.
const fixtures::Bytes kRightEncoderTurn{0xBF, 0x60, 0x01};
constexpr char kRightEncoderInspector[] = "Inspector: Right Encoder 1 ";
constexpr auto kBetweenTurns = 500ms;

ProductNames productNames() {
    return {"tesselEthernet",   "Tessel Ethernet", "TesselEthernetMIDIDriver.so",
            "TesselBackground", "TesselBackground", "TesselLauncher",
            "TesselLauncher",   "Tessel uninstaller"};
}

// Qt for the installer, in this process, offscreen; the application it
// starts is told to use the X server.
QApplication& offscreenQt() {
    static int argc = 3;
    static char name[] = "session";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QApplication application(argc, argv);
    return application;
}

class UnitPressSelectsTheControlTest : public vnl::test::ApplicationSession {
  protected:
    void SetUp() override {
        offscreenQt();
        ApplicationSession::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        front_ = std::make_unique<vnl::test::FrontWindow>(xvfb_->display());
        ASSERT_TRUE(front_->ok());
        setenv("JACK_NO_START_SERVER", "1", 1);
    }

    void TearDown() override {
        quitApplication();
        if (serverStarted_) {
            midi::ServerControl::quit(kSettle);
        }
        stopInstalledPrograms();
        front_.reset();
        ApplicationSession::TearDown();
    }

    // What the installer started from the private folders (the agent).
    static void stopInstalledPrograms() {
        const std::string installed = prefs::XdgFolders::dataHome() + "/";
        std::vector<pid_t> pids;
        for (const auto& process : workspace::ProcessTable().ownProcesses()) {
            if (process.executable.string().starts_with(installed)) {
                pids.push_back(process.pid);
            }
        }
        SupportApplications::kill(pids);
    }

    void install() {
        const auto defaults = prefs::FileDomain::open(kPreferencesDomain);
        ASSERT_NE(defaults, nullptr);
        plist::Dict unit;
        unit.set(common::VNL_Key_IPAddress, std::string(kLoopback));
        unit.set(common::VNL_Key_EthernetPort, std::int64_t{sim_.port()});
        ASSERT_TRUE(defaults->setValues(unit));

        VNLInstallerController installer(productNames(), false,
                                         InstallLocations::forUser(VNL_HELPERS), *defaults);
        ASSERT_TRUE(installer.startInstall());
        installer.continueButton()->click();
        ASSERT_TRUE(eventually(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                return installer.installStage() == VNLInstallerController::kInstalled;
            },
            kStartLimit));
        installer.continueButton()->click();
        EXPECT_EQ(installer.installStage(), VNLInstallerController::kFinished);
    }

    std::string inspectorTitle() {
        const ax::ElementPtr inspector = windowTitled(kInspectorTitle);
        return inspector ? inspector->title().value_or("") : std::string();
    }

    // Ends the detached midi-server, agent and launcher should the test give
    // up on them.
    test_support::DetachedChildren detached_;
    fixtures::UnitSimulator sim_;
    std::unique_ptr<vnl::test::FrontWindow> front_;
    bool serverStarted_ = false;
};

TEST_F(UnitPressSelectsTheControlTest, AnEncoderTurnedOnTheUnitIsSelectedInTheApplication) {
    install();
    ScopedEnv server(midi::kServerProgramEnv, std::string(VNL_MIDI_SERVER));
    serverStarted_ = true;
    ASSERT_EQ(midi::ServerControl::start(vnl::test::kStartBound), midi::Status::Ok);
    ASSERT_TRUE(sim_.waitForConnections(1, kSettle)) << "the installed driver never dialled the unit";

    startApplication();
    ASSERT_TRUE(eventually([&] { return !inspectorTitle().empty(); }, kStartLimit));
    ASSERT_EQ(inspectorTitle().find(kRightEncoderInspector), std::string::npos);
    ASSERT_TRUE(eventually([&] { return front_->bringToFront(application_->pid()); }, kSettle));

    // The driver enters edit mode once it knows the application in front;
    // until then a turn is played to the keyset, so turn until it shows.
    EXPECT_TRUE(eventually(
        [&] {
            sim_.send(kRightEncoderTurn);
            std::this_thread::sleep_for(kBetweenTurns);
            return inspectorTitle().rfind(kRightEncoderInspector, 0) == 0;
        },
        kSettle))
        << "the inspector shows " << inspectorTitle();
}

}  // namespace
}  // namespace vnl::shell
