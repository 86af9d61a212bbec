/*
 * Describes an emulation button: by number through the base helper, or by the layout service's
 * group and button names, dropping the button part when the service has no name.
 */
#include "app/model/VNLButtonEmulationAction.h"

#include "app/model/VNLLayoutService.h"

namespace vnl::app {

std::optional<std::string> VNLButtonEmulationAction::actionDescriptor() const {
    const VNL_Constant_Server& layout = layoutService();
    const std::string group(layout.buttonEmulationGroupName(emulatedGroup()).value_or(""));
    if (!displayControlAsName())
        return describeByNumber(group);
    if (auto name = layout.buttonEmulationControlName(emulatedGroup(), emulatedControl())) {
        return "Emulation- " + group + ": " + std::string(*name);
    }
    return "Emulation- " + group;
}

}  // namespace vnl::app
