/*
 * Turns the host's timecode writes into the unit's display messages and a text the display can
 * show. UnmapMessage acts only while OnSelectedLayer holds. A system-exclusive timecode command or
 * a single controller digit is broken into characters, and each one goes through SetCell. SetCell
 * updates the 20-character cell text and appends the unit's message for that cell to out. Whether
 * channel 16 counts is decided once, in the constructor, from the keyset's bundle ID. StatusBytes
 * lists the three statuses the responder is filed under.
 */
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverTimecodeEmulationDisplayAction.h"

#include <algorithm>
#include <array>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

namespace {

using C = VNL_DriverEmulationConstants;

// Data bytes lie below it; F7 or any status byte ends the characters.
constexpr std::uint8_t kFirstStatus = 0x80;
constexpr std::uint8_t kController = 0xB0;
constexpr std::uint8_t kControllerChannel16 = 0xBF;
constexpr std::uint8_t kFirstDigitController = 0x40;
constexpr std::uint8_t kLastDigitController = 0x49;
constexpr std::uint8_t kDigitMask = 0x0F;
constexpr std::size_t kControllerMessageLength = 3;
// A host character: bit 6 lights the dot; the low six bits are the
// character, 0x01 to 0x1A the letters A to Z.
constexpr std::uint8_t kDotBit = 0x40;
constexpr std::uint8_t kCharacterBits = 0x3F;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kLetterBase = 0x40;

constexpr std::array<std::string_view, 2> kAlternateChannelBundles{"com.steinberg.nuendo",
                                                                   "com.steinberg.nuendo7"};

// False without a keyset; otherwise true only when the keyset's bundle ID equals one of the listed
// IDs exactly.
bool UsesAlternateChannel(const VNL_DriverKeyset* keyset) {
    return keyset && std::ranges::find(kAlternateChannelBundles, keyset->BundleID()) !=
                         kAlternateChannelBundles.end();
}

}  // namespace

VNL_DriverTimecodeEmulationDisplayAction::VNL_DriverTimecodeEmulationDisplayAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverDisplayAction(dictionary, owningControl),
      EmulatedDisplayResponder(owningControl),
      text_(kStartText) {
    // Set only here, so a later SetOwningControl keeps the value taken from the keyset at
    // construction.
    alternateChannel_ = UsesAlternateChannel(OwningKeyset());
    // Takes the same path a later re-parenting takes, so the constructor also follows the keyset's
    // mode at once.
    SetOwningControl(owningControl);
}

void VNL_DriverTimecodeEmulationDisplayAction::SetOwningControl(VNL_DriverControl* control) {
    // When Attach returns false, the base control and the followed mode are left as they were.
    if (!Attach(control)) {
        return;
    }
    VNL_DriverDisplayAction::SetOwningControl(control);
    FollowKeysetMode();
}

void VNL_DriverTimecodeEmulationDisplayAction::EmulationModeChanged() {
    FollowKeysetMode();
}

std::uint32_t VNL_DriverTimecodeEmulationDisplayAction::GetDisplayText(char* buffer,
                                                                       std::uint32_t size) {
    return CopyDisplayText(text_, buffer, size);
}

std::uint32_t VNL_DriverTimecodeEmulationDisplayAction::StatusBytes(
    std::span<std::uint8_t> buffer) {
    // All three statuses are listed whatever the keyset is; TakeControllerDigit decides whether
    // channel 16 counts.
    constexpr std::array<std::uint8_t, 3> kStatuses{kController, kSysExStart, kControllerChannel16};
    // A short buffer gets only the leading statuses; for example, room for 2 gives B0 and the
    // sysex start, and 2 is returned.
    const std::size_t count = std::min(buffer.size(), kStatuses.size());
    std::copy_n(kStatuses.begin(), count, buffer.begin());
    return static_cast<std::uint32_t>(count);
}

std::uint32_t VNL_DriverTimecodeEmulationDisplayAction::UnmappedMessageLength() {
    return kCellTextLength;
}

std::uint32_t VNL_DriverTimecodeEmulationDisplayAction::UnmapMessage(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    // An empty message, or one arriving while OnSelectedLayer is false, leaves the text and out
    // untouched.
    if (message.empty() || !OnSelectedLayer()) {
        return 0;
    }
    // A sysex that is not the timecode-display command gives 0; every other status goes to the
    // controller path, which checks the status itself.
    if (message[0] == kSysExStart) {
        return IsHostCommand(message, C::kTimecodeDisplay) ? TakeSysExTimecode(message, out) : 0;
    }
    return TakeControllerDigit(message, out);
}

// The characters come rightmost first; a message may write fewer than ten,
// and the cells it leaves keep what they show.
std::uint32_t VNL_DriverTimecodeEmulationDisplayAction::TakeSysExTimecode(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    std::uint32_t written = 0;
    // For example, three data bytes and then F7 set cells 9, 8 and 7, stopping at k = 3. Cells 0
    // to 6 keep their characters.
    for (std::size_t k = 0; k < kCellCount; ++k) {
        const std::size_t at = C::kDataPosition + k;
        if (at >= message.size() || message[at] >= kFirstStatus) {
            break;
        }
        // Each cell's message lands right after the previous one in out. A SetCell that writes
        // nothing adds 0 bytes, yet its cell text has already changed.
        written += SetCell(kCellCount - 1 - k, message[at], out.subspan(written));
    }
    return written;
}

std::uint32_t VNL_DriverTimecodeEmulationDisplayAction::TakeControllerDigit(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    // A message needs a status, a controller number and a data byte below 0x80; anything shorter,
    // or with a status byte as its data, gives 0.
    if (message.size() < kControllerMessageLength || message[2] >= kFirstStatus) {
        return 0;
    }
    // Channel 1 always counts; channel 16 counts only when alternateChannel_ is set.
    const bool status =
        message[0] == kController || (alternateChannel_ && message[0] == kControllerChannel16);
    const std::uint8_t controller = message[1];
    if (!status || controller < kFirstDigitController || controller > kLastDigitController) {
        return 0;
    }
    // The low nibble is the digit counted from the right: controller 0x40 is digit 0 and writes
    // cell 9, while 0x49 is digit 9 and writes cell 0.
    const std::size_t digit = controller & kDigitMask;
    return SetCell(kCellCount - 1 - digit, message[2], out);
}

std::uint32_t VNL_DriverTimecodeEmulationDisplayAction::SetCell(std::size_t cell,
                                                               std::uint8_t hostCharacter,
                                                               std::span<std::uint8_t> out) {
    // Data bytes are below 0x80, so without bit 6 the character is already below 0x40 and needs no
    // mask.
    const bool dot = (hostCharacter & kDotBit) != 0;
    std::uint8_t c = dot ? hostCharacter & kCharacterBits : hostCharacter;
    // For example, 0x75 has the dot and masks to 0x35, so it shows "5."; 0x01 becomes 0x41 and
    // shows "A ".
    if (c < kFirstPrintable) {
        c |= kLetterBase;
    }
    const std::array<char, 2> shown{static_cast<char>(c), dot ? '.' : ' '};
    // The start text is not in cells: the first host digit clears it.
    if (text_.size() != kCellTextLength) {
        text_.assign(kCellTextLength, ' ');
    }
    // Cell n covers text positions 2n and 2n+1; cell 9, the rightmost digit, writes positions 18
    // and 19.
    std::copy(shown.begin(), shown.end(), text_.begin() + static_cast<std::ptrdiff_t>(2 * cell));

    VNL_Driver_Constants* constants = DriverConstants();
    // length is set to the room in out before the call; its value after a successful call is
    // returned as the byte count.
    auto length = static_cast<std::uint32_t>(out.size());
    // The message is built for the owning control's group and index, with the cell number as the
    // text position. When no message can be made the cell text stays changed, but 0 bytes are
    // reported.
    if (!constants || !constants->DisplayGroupAndTextToOutgoingMIDIMessage(
                          Control()->GroupIndex(), Control()->ControlIndex(),
                          std::string_view(shown.data(), shown.size()), out.data(),
                          static_cast<std::uint32_t>(cell), length, 0, true)) {
        return 0;
    }
    return length;
}
