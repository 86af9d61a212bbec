#include "VNL_MIDI_Drivers/actions/VNL_DriverPlaceholderAction.h"

VNL_DriverPlaceholderAction::VNL_DriverPlaceholderAction(const vnl::plist::Dict& dictionary,
                                                         VNL_DriverControl* owningControl,
                                                         std::uint32_t reportedType)
    : VNL_DriverAction(dictionary, owningControl), reportedType_(reportedType) {}
