/*
 * Turns a stored keystroke dictionary into a VNL_DriverKeystrokeElement: FromArchive checks the
 * key code and maps the stored modifier flags through ModifierBitsFromFlags, which walks the
 * kFlagBits table.
 */
#include "VNL_MIDI_Drivers/actions/keys/VNL_DriverKeystrokeElement.h"

#include <array>
#include <limits>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Value.h"

namespace {

struct FlagBit {
    std::uint32_t flag;
    std::uint16_t bit;
};

// Each entry pairs an application flag with its driver bit; the bits are ORed together, so the
// order of entries does not matter.
constexpr std::array<FlagBit, 4> kFlagBits{{
    {VNL_DriverKeystrokeElement::kCommandFlag, VNL_DriverKeystrokeElement::kCommandBit},
    {VNL_DriverKeystrokeElement::kShiftFlag, VNL_DriverKeystrokeElement::kShiftBit},
    {VNL_DriverKeystrokeElement::kOptionFlag, VNL_DriverKeystrokeElement::kOptionBit},
    {VNL_DriverKeystrokeElement::kControlFlag, VNL_DriverKeystrokeElement::kControlBit},
}};

}  // namespace

std::optional<VNL_DriverKeystrokeElement> VNL_DriverKeystrokeElement::FromArchive(
    const vnl::plist::Dict& keystroke) {
    const auto keyCode = keystroke.int32(vnl::common::VNL_Key_KeyCode);
    // Codes outside 0 to 65535 are refused: 70000 or -1 give none, while 65535 is kept.
    if (!keyCode || *keyCode < 0 || *keyCode > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    const auto flags = keystroke.int32(vnl::common::VNL_Key_Modifiers);
    // Missing flags mean no modifiers; a stored negative value is taken as its 32-bit pattern.
    const std::uint16_t bits =
        flags ? ModifierBitsFromFlags(static_cast<std::uint32_t>(*flags)) : 0;
    return VNL_DriverKeystrokeElement(static_cast<std::uint16_t>(*keyCode), bits);
}

std::uint16_t VNL_DriverKeystrokeElement::ModifierBitsFromFlags(std::uint32_t applicationFlags) {
    std::uint16_t bits = 0;
    for (const FlagBit& entry : kFlagBits) {
        // Example: flags 0x120000 (command and shift) give 0x100 | 0x200 = 0x300.
        if ((applicationFlags & entry.flag) != 0) {
            bits |= entry.bit;
        }
    }
    return bits;
}
