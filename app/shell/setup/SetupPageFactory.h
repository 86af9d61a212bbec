#pragma once
// The setup page of a product, found by the product's controller name
// ("tesselEthernet" → its setup page), built, filled from the stored settings
// and ready to show. None for a product without a setup page.

#include <memory>
#include <string>

#include "app/shell/setup/VNLSetupViewController.h"

namespace vnl::shell {

std::unique_ptr<VNLSetupViewController> makeSetupViewController(const std::string& controllerName,
                                                                prefs::Domain& defaults);

}  // namespace vnl::shell
