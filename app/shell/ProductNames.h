#pragma once
// What the installer and the uninstaller are told about the product: its
// controller name (which names its setup page), the name users see, and the
// file names of the driver plug-in, the agent and the launcher in the
// support folder.

#include <string>

namespace vnl::shell {

struct ProductNames {
    std::string controllerName;
    std::string applicationName;
    std::string driverName;
    std::string backgroundAppName;
    std::string backgroundAppID;
    std::string launcherAppName;
    std::string launcherAppID;
    std::string uninstallerName;
};

}  // namespace vnl::shell
