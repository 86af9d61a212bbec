#pragma once
// One keystroke of a key sequence: a stored virtual key code and the driver's
// modifier bits (0x100 command, 0x200 shift, 0x800 option, 0x1000 control),
// converted from the configuration application's key-event flags.

#include <cstdint>
#include <optional>

namespace vnl::plist {
class Dict;
}

class VNL_DriverKeystrokeElement {
  public:
    // The application's flags and the driver bits they become; every other
    // flag (caps lock, function, ...) is dropped.
    static constexpr std::uint32_t kCommandFlag = 0x100000;
    static constexpr std::uint32_t kShiftFlag = 0x20000;
    static constexpr std::uint32_t kOptionFlag = 0x80000;
    static constexpr std::uint32_t kControlFlag = 0x40000;
    static constexpr std::uint16_t kCommandBit = 0x100;
    static constexpr std::uint16_t kShiftBit = 0x200;
    static constexpr std::uint16_t kOptionBit = 0x800;
    static constexpr std::uint16_t kControlBit = 0x1000;

    VNL_DriverKeystrokeElement(std::uint16_t keyCode, std::uint16_t modifierFlags)
        : keyCode_(keyCode), modifierFlags_(modifierFlags) {}
    // The keystroke of a keystroke dictionary; none when its "VNLKCode" is
    // missing or not a 16-bit key code, so that nothing is posted as key 0.
    static std::optional<VNL_DriverKeystrokeElement> FromArchive(const vnl::plist::Dict& keystroke);
    // The driver's bits for the application's flags.
    static std::uint16_t ModifierBitsFromFlags(std::uint32_t applicationFlags);

    std::uint16_t KeyCode() const { return keyCode_; }
    std::uint16_t ModifierFlags() const { return modifierFlags_; }

  private:
    std::uint16_t keyCode_;
    std::uint16_t modifierFlags_;
};
