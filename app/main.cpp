// TesselQV: the configuration application.

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/inspector/InspectorController.h"
#include "app/resources/AppInfo.h"
#include "app/shell/ApplicationInstance.h"
#include "app/shell/NotificationCenter.h"
#include "app/shell/QtRunLoop.h"
#include "app/shell/SessionPlatform.h"
#include "app/windows/TesselMainWindow.h"
#include "app/windows/TesselSurfaceController.h"
#include "platform/log/Log.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/SignalWatch.h"

int main(int argc, char* argv[]) {
    using namespace vnl;
    log::open("TesselQV");
    // A session's SIGTERM (or a terminal's SIGINT, SIGHUP) quits like the
    // Quit command, so the model is stored. Blocked before Qt starts its
    // threads, so that none of them takes a signal.
    const auto terminations = {SIGTERM, SIGINT, SIGHUP};
    runloop::SignalWatch::block(terminations);

    shell::SessionPlatform::choose();
    QApplication application(argc, argv);
    QApplication::setApplicationName("TesselQV");
    QGuiApplication::setDesktopFileName("TesselQV");
    shell::SessionPlatform::tell();

    shell::QtRunLoop loop(&application);
    // One application per user: a second start brings the first to the
    // front and ends before it reads or writes anything.
    auto claimed = shell::ApplicationInstance::claim(loop);
    if (!claimed.instance) {
        return claimed.gaveUp ? EXIT_FAILURE : EXIT_SUCCESS;
    }
    const auto instance = std::move(claimed.instance);
    // Before the controller stores the model at the quit (its own handler
    // comes later): a start from then on waits for this one to end.
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [&instance] { instance->quitting(); });
    // The application writes the domain: it keeps what it read, so start-up
    // parses the file once and every save is written from memory.
    const auto defaults = prefs::FileDomain::open(shell::TesselController::kPreferencesDomain,
                                                  prefs::FileDomain::Memory::LastReading);
    if (!defaults) {
        return 1;
    }
    // What a store left in the settings folder was left by one killed
    // during it; a store of another TesselQV on the same folder (started
    // with another runtime folder) keeps its file (FileDomain's write lock).
    if (instance->guards()) {
        defaults->removeAbandonedWrites();
    }
    shell::NotificationCenter notifications;
    surface::TesselSurfaceController controller(
        shell::ShellContext{loop, loop, *defaults, notifications}, app::AppInfo::dictionary());
    controller.setInspectorFactory(&inspector::InspectorController::makeInspector);
    surface::TesselMainWindow window(controller, controller.surface());
    instance->onComeToFront([&controller] { controller.showApplication(); });
    const auto signalWatch = runloop::SignalWatch::create(loop, terminations, [](int signal) {
        log::info("%s: storing the model and quitting", strsignal(signal));
        QApplication::quit();
    });

    // Loading the window wakes the controller and tells it the window is
    // awake, as the main interface file does.
    if (!window.load()) {
        return 1;
    }
    window.window()->show();
    QTimer::singleShot(0, &controller,
                       [&controller] { controller.applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    instance->onComeToFront({});
    log::info("TesselQV quits");
    return status;
}
