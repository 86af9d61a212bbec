// TesselLauncher: the login item. Started by the desktop at login (the XDG
// autostart entry), it starts the background agent once and exits with
// status 0 whatever happened; the log says what that was.

#include <cstdlib>

#include "TesselBackgrounder/Launcher.h"
#include "platform/log/Log.h"

int main() {
    vnl::log::open("TesselLauncher");
    Launcher::Launch(VNL_VERSION);
    return EXIT_SUCCESS;
}
