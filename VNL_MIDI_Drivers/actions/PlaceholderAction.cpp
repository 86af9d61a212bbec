#include "VNL_MIDI_Drivers/actions/PlaceholderAction.h"

PlaceholderAction::PlaceholderAction(const vnl::plist::Dict& dictionary,
                                     VNL_DriverControl* owningControl, std::uint32_t reportedType)
    : VNL_DriverAction(dictionary, owningControl), reportedType_(reportedType) {}
