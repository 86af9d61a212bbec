/*
 * Builds a keystroke either from its parts or from an archive dictionary, and writes it back under
 * the same three keys. The key code keeps only its low 16 bits on every path. The character is
 * written only when present, so a keystroke without one reads back with none.
 */
#include "app/model/VNLKeystrokeElement.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLKeystrokeElement::VNLKeystrokeElement(std::optional<std::string> character, std::int64_t keyCode,
                                         std::uint64_t modifierFlags)
    : keyCode_(static_cast<std::uint16_t>(keyCode)),
      character_(std::move(character)),
      modifierFlags_(modifierFlags) {}

VNLKeystrokeElement::VNLKeystrokeElement(const VNLArchiveReader& archive)
    : character_(archive.string(VNL_Key_Character)) {
    // When the reader gives no value, the key code stays 0. A stored 0x10024, for example, becomes
    // 0x24.
    if (auto code = archive.int64(VNL_Key_KeyCode, Need::Required)) {
        keyCode_ = static_cast<std::uint16_t>(*code);
    }
    // The flags are read as an unsigned 32-bit value, as the driver reads them;
    // no flag lives above bit 31.
    if (auto flags = archive.int64(VNL_Key_Modifiers, Need::Required)) {
        modifierFlags_ = static_cast<std::uint32_t>(*flags);
    }
}

void VNLKeystrokeElement::writeTo(plist::Dict& dict) const {
    if (character_)
        put(dict, VNL_Key_Character, *character_);
    put(dict, VNL_Key_KeyCode, plist::Value(std::int64_t{keyCode_}));
    put(dict, VNL_Key_Modifiers, plist::Value(static_cast<std::int64_t>(modifierFlags_)));
}

}  // namespace vnl::app
