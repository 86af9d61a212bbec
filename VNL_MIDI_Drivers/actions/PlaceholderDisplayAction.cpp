#include "VNL_MIDI_Drivers/actions/PlaceholderDisplayAction.h"

PlaceholderDisplayAction::PlaceholderDisplayAction(const vnl::plist::Dict& dictionary,
                                                   VNL_DriverControl* owningControl,
                                                   std::uint32_t reportedType)
    : VNL_DriverDisplayAction(dictionary, owningControl), reportedType_(reportedType) {}

// Writes an empty string when the buffer holds at least one byte, and returns zero in every case,
// so callers see no text.
std::uint32_t PlaceholderDisplayAction::GetDisplayText(char* buffer, std::uint32_t size) {
    if (buffer && size > 0) {
        buffer[0] = '\0';
    }
    return 0;
}
