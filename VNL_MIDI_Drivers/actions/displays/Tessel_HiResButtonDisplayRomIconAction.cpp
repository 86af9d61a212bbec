/*
 * Switches a high-resolution LCD button to its built-in icon screen layout when the action
 * activates, and reports no text to the display. Activation goes through the base class's queue:
 * the driver's constants build the screen-definition message for the button's group and index, and
 * the unit gets it only when those constants belong to the Tessel product.
 */
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayRomIconAction.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "platform/plist/Value.h"

namespace {

// Bytes reserved for the screen-definition message; the builder receives this as its starting
// length.
constexpr std::uint32_t kScreenDefinitionCapacity = 32;

}  // namespace

Tessel_HiResButtonDisplayRomIconAction::Tessel_HiResButtonDisplayRomIconAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverLCDDisplayAction(dictionary, owningControl),
      romIcon_(static_cast<std::uint32_t>(
          dictionary.int32(vnl::common::VNL_Key_IconIndex).value_or(0))) {}

void Tessel_HiResButtonDisplayRomIconAction::Activate() {
    QueueMessageForUnit(kScreenDefinitionCapacity, [](VNL_Driver_Constants& constants,
                                                      std::uint32_t group, std::uint32_t index,
                                                      std::uint8_t* buffer, std::uint32_t& length) {
        // With constants of any other product the builder returns false, so nothing is queued.
        auto* product = dynamic_cast<Tessel_Driver_Constants*>(&constants);
        return product && product->GetOutgoingHiResLCDButtonRomIconScreenDefMessage(group, index,
                                                                                    buffer, length);
    });
}

std::uint32_t Tessel_HiResButtonDisplayRomIconAction::GetDisplayText(char*, std::uint32_t) {
    return 0;
}
