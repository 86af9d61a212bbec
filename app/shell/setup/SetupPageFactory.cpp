/*
 * Maps a controller name to its setup page; only "tesselEthernet" has one, and any other name is
 * logged and gets null.
 */
#include "app/shell/setup/SetupPageFactory.h"

#include "app/shell/setup/tesselEthernetSetupViewController.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

constexpr char kTesselEthernet[] = "tesselEthernet";

}  // namespace

std::unique_ptr<VNLSetupViewController> makeSetupViewController(const std::string& controllerName,
                                                                prefs::Domain& defaults) {
    std::unique_ptr<VNLSetupViewController> page;
    if (controllerName == kTesselEthernet) {
        page = std::make_unique<tesselEthernetSetupViewController>(controllerName, defaults);
    } else {
        log::info("no setup page for %sSetupViewController", controllerName.c_str());
        return nullptr;
    }
    // Reading and showing the settings happens after construction because virtual calls made while
    // the base is being built would not reach the subclass overrides.
    page->awakeFromNib();
    return page;
}

}  // namespace vnl::shell
