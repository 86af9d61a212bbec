/*
 * Keeps one line of an emulated host LCD and shows a scrolled window of it. Host LCD writes reach
 * UnmapMessage, which checks the message, the unit mode and the layer. It takes the part that
 * falls on the upper or lower host line (display source 0 is the upper) and stores it strip by
 * strip through TakeCharacters. It then turns the shown window into the outgoing message for the
 * unit. GetDisplayText, CalcScrollParameters and UnmappedMessageLength all depend on Width and the
 * keyset's scroll amount.
 */
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDEmulationDisplayAction.h"

#include <algorithm>
#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/plist/Value.h"

namespace {

using C = VNL_DriverEmulationConstants;
using vnl::common::DisplayGroup;
using vnl::common::Index;

// The host's LCD: two lines of eight strips of seven characters.
constexpr std::size_t kHostLineLength = 56;
constexpr std::size_t kStripLength = 7;
// A strip in the kept line: its characters and a separating space.
constexpr std::size_t kCellLength = 8;
// F0 00 00 66, device byte, 12, offset, characters..., F7.
constexpr std::size_t kOffsetPosition = C::kDataPosition;
constexpr std::size_t kFirstCharacter = kOffsetPosition + 1;
// Header, offset and closing byte: a message of exactly this length carries no characters, and
// each extra byte is one character.
constexpr std::size_t kFramingLength = kFirstCharacter + 1;
// Lines 2 to 5 of the main unit take one byte more around their text.
constexpr std::uint32_t kFirstShortLine = 2;
constexpr std::uint32_t kLastShortLine = 5;
constexpr std::uint32_t kLineMessageFraming = 7;

// Where a host character of a line goes in the kept line.
std::size_t KeptPosition(std::size_t hostPosition) {
    // Each strip is followed by a separator in the kept line, so host position 7 maps to 8, 13 to
    // 14 and 55 to 62.
    return hostPosition + hostPosition / kStripLength;
}

}  // namespace

VNL_DriverLCDEmulationDisplayAction::VNL_DriverLCDEmulationDisplayAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverLCDDisplayAction(dictionary, owningControl),
      EmulatedDisplayResponder(owningControl),
      lineText_(kLineLength, ' ') {
    namespace keys = vnl::common;
    // The width is read only when the display source, control index and count are all stored;
    // otherwise width_ keeps its initial value.
    if (const auto source = dictionary.int32(keys::VNL_Key_DisplaySource)) {
        displaySource_ = *source;
        if (dictionary.int32(keys::VNL_Key_ControlIndex) && dictionary.int32(keys::VNL_Key_Count)) {
            width_ = dictionary.int32(keys::VNL_Key_Width).value_or(0);
        }
    }
    // Inside the constructor this call resolves to this class's SetOwningControl, so the keyset
    // mode is taken at construction as well.
    SetOwningControl(owningControl);
}

void VNL_DriverLCDEmulationDisplayAction::SetOwningControl(VNL_DriverControl* control) {
    // When Attach returns false, neither the base class's owning control nor the mode changes.
    if (!Attach(control)) {
        return;
    }
    VNL_DriverLCDDisplayAction::SetOwningControl(control);
    FollowKeysetMode();
}

void VNL_DriverLCDEmulationDisplayAction::EmulationModeChanged() {
    FollowKeysetMode();
}

std::uint32_t VNL_DriverLCDEmulationDisplayAction::Width() const {
    // A width of zero or less gives 0; anything else is capped at kLineLength.
    return width_ <= 0 ? 0 : std::min<std::uint32_t>(width_, kLineLength);
}

void VNL_DriverLCDEmulationDisplayAction::CalcScrollParameters(std::uint32_t& scroll,
                                                               std::uint32_t& length) const {
    const VNL_DriverKeyset* keyset = OwningKeyset();
    const std::uint32_t width = Width();
    scroll = keyset ? keyset->GetEmulatedDisplayScrollAmount() : 0;
    length = kLineLength;
    // Width 0 shows nothing. A scroll at or past the last column shows just that column: width 16
    // with scroll 20 gives scroll 15 and length 1. Otherwise width 16 with scroll 3 shows up to 16
    // characters from position 3. Width never exceeds kLineLength, so scroll stays below it and
    // kLineLength - scroll cannot wrap.
    if (width == 0) {
        scroll = 0;
        length = 0;
    } else if (scroll >= width - 1 && scroll != 0) {
        scroll = width - 1;
        length = 1;
    } else {
        length = std::min(length - scroll, width);
    }
}

std::uint32_t VNL_DriverLCDEmulationDisplayAction::GetDisplayText(char* buffer,
                                                                  std::uint32_t size) {
    std::uint32_t scroll = 0;
    std::uint32_t length = 0;
    CalcScrollParameters(scroll, length);
    // lineText_ always holds kLineLength characters, so scroll is always within it.
    return CopyDisplayText(std::string_view(lineText_).substr(scroll, length), buffer, size);
}

std::uint32_t VNL_DriverLCDEmulationDisplayAction::UnmappedMessageLength() {
    const std::uint32_t index = Control() ? Control()->ControlIndex() : 0;
    // Controls with index 2 to 5 expect one more byte than the others.
    const bool shortLine = index >= kFirstShortLine && index <= kLastShortLine;
    return Width() + kLineMessageFraming + (shortLine ? 1 : 0);
}

bool VNL_DriverLCDEmulationDisplayAction::AnswersInThisUnit() const {
    const std::uint32_t group = Control() ? Control()->GroupIndex() : 0;
    // KDW LCD buttons answer only in a KDW-family unit mode, and Ky lines only in Ky stand-alone
    // mode. Every other group always answers.
    if (group == Index(DisplayGroup::KDWLCDButtons)) {
        return IsKDWFamily(UnitMode());
    }
    if (group == Index(DisplayGroup::KyLines)) {
        return UnitMode() == StandaloneMode::Ky;
    }
    return true;
}

// A host write may cover both lines; only the part on the shown line counts,
// and nothing reaches past its end.
std::uint32_t VNL_DriverLCDEmulationDisplayAction::UnmapMessage(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    if (message.size() < kFramingLength || !IsHostCommand(message, C::kLCDDisplay) ||
        !AnswersInThisUnit() || !OnSelectedLayer()) {
        return 0;
    }
    // The offset byte is read as signed, so values from 0x80 up are dropped.
    const auto hostOffset = static_cast<std::int8_t>(message[kOffsetPosition]);
    if (hostOffset < 0) {
        return 0;
    }
    auto offset = static_cast<std::size_t>(hostOffset);
    std::span<const std::uint8_t> characters =
        message.subspan(kFirstCharacter, message.size() - kFramingLength);
    // Example: offset 50 with 10 characters runs past the first host line. The upper line keeps
    // the first 6 characters; the lower line skips those 6 and takes the other 4 at offset 0.
    // Offset 60 reaches only the lower line, at 4. Offset 10 with 5 characters reaches only the
    // upper line.
    const bool upperLine = displaySource_ == 0;
    if (offset >= kHostLineLength) {
        if (upperLine) {
            return 0;
        }
        offset -= kHostLineLength;
    } else if (offset + characters.size() <= kHostLineLength) {
        if (!upperLine) {
            return 0;
        }
    } else if (!upperLine) {
        characters = characters.subspan(kHostLineLength - offset);
        offset = 0;
    }
    // For the lower line an offset of 112 or more is still past its end after the subtraction.
    if (offset >= kHostLineLength || characters.empty()) {
        return 0;
    }
    TakeCharacters(offset, characters.first(std::min(characters.size(), kHostLineLength - offset)));

    VNL_Driver_Constants* constants = DriverConstants();
    // Room for the longest window plus its terminator; the window is read after scrolling, so the
    // unit gets what the display shows.
    std::array<char, kLineLength + 1> shown{};
    const std::uint32_t shownLength = GetDisplayText(shown.data(), shown.size());
    auto length = static_cast<std::uint32_t>(out.size());
    if (!constants || !constants->DisplayGroupAndTextToOutgoingMIDIMessage(
                          Control()->GroupIndex(), Control()->ControlIndex(),
                          std::string_view(shown.data(), shownLength), out.data(), 0, length, 0,
                          true)) {
        return 0;
    }
    return length;
}

// Each character lands in its own strip; the rest of the last strip written
// is cleared, as a host writes a strip whole.
void VNL_DriverLCDEmulationDisplayAction::TakeCharacters(std::size_t offset,
                                                         std::span<const std::uint8_t> characters) {
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::uint8_t c = characters[i];
        // A zero byte from the host is kept as a space.
        lineText_[KeptPosition(offset + i)] = c == 0 ? ' ' : static_cast<char>(c);
    }
    const std::size_t last = offset + characters.size() - 1;
    // Offset 3 with 2 characters has its last character at 4. The strip ends at 7, so kept
    // positions 5 and 6 are cleared. A single character at 7 lands at 8, and positions 9 to 14 are
    // cleared. The separators are never touched.
    const std::size_t stripEnd = last / kStripLength * kCellLength + kStripLength;
    for (std::size_t at = KeptPosition(last) + 1; at < stripEnd; ++at) {
        lineText_[at] = ' ';
    }
}
