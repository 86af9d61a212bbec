/*
 * Describes encoder and fader emulation actions by the layout's name for their group, or by an
 * empty name when the layout has none.
 */
#include "app/model/VNLEncoderEmulationAction.h"

#include "app/model/VNLLayoutService.h"

namespace vnl::app {

template <std::int64_t Code>
std::optional<std::string> VNLEncoderEmulationActionKind<Code>::actionDescriptor() const {
    const auto group = layoutService().encoderEmulationGroupName(emulatedGroup()).value_or("");
    return describeByNumber(group);
}

// Both type codes are instantiated here so that other files can link to actionDescriptor.
template class VNLEncoderEmulationActionKind<ActionType::EncoderEmulation>;
template class VNLEncoderEmulationActionKind<ActionType::FaderEmulation>;

}  // namespace vnl::app
