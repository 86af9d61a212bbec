// TesselQV: the configuration application.

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstring>

#include "app/inspector/InspectorController.h"
#include "app/shell/NotificationCenter.h"
#include "app/shell/QtRunLoop.h"
#include "app/shell/ShellMainWindow.h"
#include "app/shell/TesselController.h"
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

    QApplication application(argc, argv);
    QApplication::setApplicationName("TesselQV");
    QGuiApplication::setDesktopFileName("TesselQV");

    const auto defaults = prefs::FileDomain::open(shell::TesselController::kPreferencesDomain);
    if (!defaults) {
        return 1;
    }
    shell::QtRunLoop loop(&application);
    shell::NotificationCenter notifications;
    shell::TesselController controller(shell::ShellContext{loop, loop, *defaults, notifications});
    controller.setInspectorFactory(&inspector::InspectorController::makeInspector);
    shell::ShellMainWindow window(controller);
    const auto signalWatch = runloop::SignalWatch::create(loop, terminations, [](int signal) {
        log::info("%s: storing the model and quitting", strsignal(signal));
        QApplication::quit();
    });

    controller.awakeFromNib();
    window.show();
    controller.windowIsAwake();
    QTimer::singleShot(0, &controller,
                       [&controller] { controller.applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    log::info("TesselQV quits");
    return status;
}
