/*
 * Switches a high-resolution LCD button to a text screen layout chosen by its line count. The
 * constructor reads the line count and characters per line from the keyset dictionary and keeps
 * each within the button's limits. Activate then queues the product's text screen-definition
 * message for the button's group and index, carrying that line count.
 */
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayTextAction.h"

#include <algorithm>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "platform/plist/Value.h"

namespace {

constexpr std::uint32_t kScreenDefinitionCapacity = 32;

// A missing key counts as 0, and any value is clamped to 0..maximum: a stored line count of 6
// becomes 4, and -2 becomes 0.
std::uint32_t Bounded(std::optional<std::int32_t> stored, std::int32_t maximum) {
    return static_cast<std::uint32_t>(std::clamp(stored.value_or(0), 0, maximum));
}

}  // namespace

Tessel_HiResButtonDisplayTextAction::Tessel_HiResButtonDisplayTextAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverLCDTextDisplayAction(dictionary, owningControl),
      lineCount_(Bounded(dictionary.int32(vnl::common::VNL_Key_Display_Line_Count), kMaxLineCount)),
      charactersPerLine_(Bounded(dictionary.int32(vnl::common::VNL_Key_Display_Chars_Per_Line),
                                 kMaxCharactersPerLine)) {}

void Tessel_HiResButtonDisplayTextAction::Activate() {
    QueueMessageForUnit(kScreenDefinitionCapacity,
                        [this](VNL_Driver_Constants& constants, std::uint32_t group,
                               std::uint32_t index, std::uint8_t* buffer, std::uint32_t& length) {
                            // With constants of any other product the builder refuses and no
                            // message is queued.
                            auto* product = dynamic_cast<Tessel_Driver_Constants*>(&constants);
                            return product &&
                                   product->GetOutgoingHiResLCDButtonTextScreenDefMessage(
                                       group, index, lineCount_, buffer, length);
                        });
}
