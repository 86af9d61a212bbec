#include "VNL_MIDI_Drivers/actions/VNL_DriverPlaceholderDisplayAction.h"

VNL_DriverPlaceholderDisplayAction::VNL_DriverPlaceholderDisplayAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl,
    std::uint32_t reportedType)
    : VNL_DriverDisplayAction(dictionary, owningControl), reportedType_(reportedType) {}

// With a null buffer or zero size nothing is written; the result is still zero.
std::uint32_t VNL_DriverPlaceholderDisplayAction::GetDisplayText(char* buffer, std::uint32_t size) {
    if (buffer && size > 0) {
        buffer[0] = '\0';
    }
    return 0;
}
