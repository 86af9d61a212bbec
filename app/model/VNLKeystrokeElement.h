#pragma once
// One keystroke of a key sequence: the virtual key code, the modifier flags in
// the key-event form (command 0x100000, shift 0x20000, option 0x80000, control
// 0x40000) and the character shown for it, when one was captured.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/model/VNLArchiveReader.h"
#include "platform/plist/Value.h"

namespace vnl::app {

// Modifier flags of a keystroke, in the key-event form.
namespace ModifierFlag {
inline constexpr std::uint64_t Shift = 0x20000;
inline constexpr std::uint64_t Control = 0x40000;
inline constexpr std::uint64_t Option = 0x80000;
inline constexpr std::uint64_t Command = 0x100000;
}  // namespace ModifierFlag

class VNLKeystrokeElement {
  public:
    // The key code keeps its low 16 bits.
    VNLKeystrokeElement(std::optional<std::string> character, std::int64_t keyCode,
                        std::uint64_t modifierFlags);
    explicit VNLKeystrokeElement(const VNLArchiveReader& archive);

    void writeTo(plist::Dict& dict) const;

    const std::optional<std::string>& character() const { return character_; }
    void setCharacter(std::optional<std::string> character) { character_ = std::move(character); }
    std::uint16_t keyCode() const { return keyCode_; }
    void setKeyCode(std::int64_t keyCode) { keyCode_ = static_cast<std::uint16_t>(keyCode); }
    std::uint64_t modifierFlags() const { return modifierFlags_; }
    void setModifierFlags(std::uint64_t flags) { modifierFlags_ = flags; }

    bool operator==(const VNLKeystrokeElement&) const = default;

  private:
    std::uint16_t keyCode_ = 0;
    std::optional<std::string> character_;
    std::uint64_t modifierFlags_ = 0;
};

// A key sequence: keystrokes in playing order, owned by the action holding it.
using VNLKeystrokeList = std::vector<VNLKeystrokeElement>;

}  // namespace vnl::app
