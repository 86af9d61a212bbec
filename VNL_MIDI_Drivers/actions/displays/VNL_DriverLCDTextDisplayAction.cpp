/*
 * Reads the user's fixed text once, when the action is made, and copies that same text out on
 * every display request; nothing in this file changes it later.
 */
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDTextDisplayAction.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/ArchiveText.h"

// ReadArchiveText is given kTextBufferSize as its limit; when it yields nothing, the text is the
// empty string.
VNL_DriverLCDTextDisplayAction::VNL_DriverLCDTextDisplayAction(const vnl::plist::Dict& dictionary,
                                                               VNL_DriverControl* owningControl)
    : VNL_DriverLCDDisplayAction(dictionary, owningControl),
      text_(vnl::driver::ReadArchiveText(dictionary, vnl::common::VNL_Key_Display_Text,
                                         kTextBufferSize)
                .value_or(std::string())) {}

std::uint32_t VNL_DriverLCDTextDisplayAction::GetDisplayText(char* buffer, std::uint32_t size) {
    return CopyDisplayText(text_, buffer, size);
}
