// TesselQV: the configuration application.

#include <QApplication>
#include <QTimer>
#include <cstring>

#include "app/shell/NotificationCenter.h"
#include "app/shell/QtRunLoop.h"
#include "app/shell/ShellMainWindow.h"
#include "app/shell/TesselController.h"
#include "platform/log/Log.h"
#include "platform/prefs/FileDomain.h"
#include "platform/runloop/TerminationSignals.h"

int main(int argc, char* argv[]) {
    using namespace vnl;
    log::open("TesselQV");
    // Before Qt starts a thread, so that every thread leaves these signals to
    // the descriptor: a session's SIGTERM then saves the model like a quit.
    const std::unique_ptr<runloop::TerminationSignals> terminations =
        runloop::TerminationSignals::open();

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
    shell::ShellMainWindow window(controller);

    std::unique_ptr<runloop::FdWatcher::Watch> signalWatch;
    if (terminations) {
        signalWatch = loop.watchReadable(terminations->fd(), [&terminations] {
            if (const auto signal = terminations->take()) {
                log::info("%s: saving the model and quitting", strsignal(*signal));
                QApplication::quit();
            }
        });
    }

    controller.awakeFromNib();
    window.show();
    controller.windowIsAwake();
    QTimer::singleShot(0, &controller, [&controller] { controller.applicationDidFinishLaunching(); });
    const int status = QApplication::exec();
    log::info("TesselQV quits");
    return status;
}
