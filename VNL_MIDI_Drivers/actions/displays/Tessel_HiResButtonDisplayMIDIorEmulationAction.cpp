/*
 * Drives a high-resolution LCD button in one of two modes taken from the dictionary. In native
 * MIDI it takes the unit's LCD-button commands that a host sends for this button (screen layout,
 * text lines, ROM icon, colours), and passes accepted ones on unchanged. In emulation it shows
 * this button's seven-character strip of both lines of an emulated host LCD, and sends only the
 * lines that changed. Setting the owning control takes the keyset's mode and strip. UnmapMessage
 * first requires the control's group to suit the connected unit and its layer to be selected.
 * text_ holds the shown lines joined by newlines.
 */
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayMIDIorEmulationAction.h"

#include <algorithm>
#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/displays/SVNLRange.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/VNL_DriverEmulationConstants.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/TesselKy_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "platform/plist/Value.h"

namespace {

using C = VNL_DriverEmulationConstants;
using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;
using vnl::common::Index;

// Room for the largest layout, 4 lines of 10 with three newlines (43), so the text is all spaces
// until a mode or text is taken.
constexpr std::size_t kStartTextLength = 43;
constexpr char kNativeText[] = "Native\nMIDI";
constexpr char kEmulationTextStart[] = "Mode ";
// With "Mode " and a letter this makes two seven-character lines, "Mode A " and seven spaces, the
// layout the emulation lines use.
constexpr char kEmulationTextEnd[] = " \n       ";

// The host's LCD: two lines of eight strips of seven characters.
constexpr std::uint8_t kHostLineLength = 56;
// Host offsets 0 to 111 are valid.
constexpr std::uint8_t kHostLCDLength = 2 * kHostLineLength;
constexpr std::uint8_t kStripLength = 7;
constexpr std::uint32_t kStrips = 8;
constexpr std::int32_t kEmulationLines = 2;
// A host write carries its offset at the data position, its characters from the next byte on, and
// one more byte after them; kFramingLength counts the bytes that are not characters.
constexpr std::size_t kOffsetPosition = C::kDataPosition;
constexpr std::size_t kFirstCharacter = kOffsetPosition + 1;
constexpr std::size_t kFramingLength = kFirstCharacter + 1;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint32_t kLineMessageRoom = 32;
constexpr std::uint32_t kScreenDefRoom = 32;

// The unit's LCD-button commands: F0 MFR unit 04, button, command, data…, F7.
constexpr std::size_t kButtonPosition = 4;
constexpr std::size_t kCommandPosition = 5;
constexpr std::size_t kDataPosition = 6;
constexpr std::size_t kScreenDataFirstCharacter = 7;
constexpr std::size_t kScreenDataFraming = 8;
// KDW buttons are addressed by the low three bits of the button byte.
constexpr std::uint8_t kKDWButtonMask = 0x07;
constexpr std::uint8_t kColoursCommand = 0x00;
constexpr std::uint8_t kScreenModeCommand = 0x01;
constexpr std::uint8_t kScreenDataCommand = 0x03;
constexpr std::size_t kColoursLength = 8;

// The text layouts a host can choose, by mode byte; any byte not listed here other than the
// ROM-icon byte is refused.
struct ScreenMode {
    std::uint8_t modeByte;
    std::int32_t lines;
    std::int32_t charactersPerLine;
};
constexpr std::array kTextScreenModes{ScreenMode{0x00, 4, 10}, ScreenMode{0x01, 3, 8},
                                      ScreenMode{0x02, 2, 7}, ScreenMode{0x41, 1, 1}};
constexpr std::uint8_t kRomIconScreenMode = 0x40;

// Joins the lines with newlines and puts none at the end. For example, 2 lines of 7 give 15
// characters, lines × (per line + 1) − 1, which is the size SetScreenDataFromMIDI checks.
std::string BlankLines(std::int32_t lines, std::int32_t charactersPerLine) {
    std::string text;
    for (std::int32_t line = 0; line < lines; ++line) {
        if (line > 0) {
            text.push_back('\n');
        }
        text.append(static_cast<std::size_t>(charactersPerLine), ' ');
    }
    return text;
}

}  // namespace

// A missing mode reads as native MIDI. The responder base starts with no attached control, so
// SetOwningControl does its full setup here unless the control is null.
Tessel_HiResButtonDisplayMIDIorEmulationAction::Tessel_HiResButtonDisplayMIDIorEmulationAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverDisplayAction(dictionary, owningControl),
      EmulatedDisplayResponder(owningControl),
      text_(kStartTextLength, ' ') {
    mode_ = dictionary.int32(vnl::common::VNL_Key_Mode).value_or(kNativeMIDI);
    SetOwningControl(owningControl);
}

void Tessel_HiResButtonDisplayMIDIorEmulationAction::SetOwningControl(VNL_DriverControl* control) {
    // For the same control again, the keyset mode has already been taken and nothing is redone.
    if (!Attach(control)) {
        return;
    }
    VNL_DriverDisplayAction::SetOwningControl(control);
    TakeKeysetMode();
}

void Tessel_HiResButtonDisplayMIDIorEmulationAction::EmulationModeChanged() {
    if (mode_ != kNativeMIDI) {
        TakeKeysetMode();
    }
}

void Tessel_HiResButtonDisplayMIDIorEmulationAction::TakeKeysetMode() {
    // Without a keyset the action answers no MIDI in either mode.
    if (!OwningKeyset()) {
        SetRespondsToMIDI(false);
        return;
    }
    // Native MIDI answers whatever the keyset's mode is; its label stays until a host screen
    // command replaces the text.
    if (mode_ == kNativeMIDI) {
        text_ = kNativeText;
        SetRespondsToMIDI(true);
        return;
    }
    // Emulation responds only while the keyset is in mode A or B, and the label names that mode.
    FollowKeysetMode();
    const char* letter = DeviceByte() == C::kModeADeviceByte   ? "A"
                         : DeviceByte() == C::kModeBDeviceByte ? "B"
                                                               : "";
    text_ = std::string(kEmulationTextStart) + letter + kEmulationTextEnd;
    // The strip follows the control's index among eight: index 3 takes host positions 21 to 27 on
    // the upper line and 77 to 83 on the lower. An index of 8 or more, or no control, gives no
    // strip, and TakeHostLCD then ignores host writes.
    const std::uint32_t index = Control() ? Control()->ControlIndex() : kStrips;
    hasStrip_ = index < kStrips;
    if (hasStrip_) {
        upperStripOffset_ = static_cast<std::uint8_t>(kStripLength * index);
        lowerStripOffset_ = static_cast<std::uint8_t>(upperStripOffset_ + kHostLineLength);
    }
}

std::int32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::GetLineCount() const {
    return mode_ == kNativeMIDI ? lineCount_ : kEmulationLines;
}

std::int32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::GetCharactersPerLine() const {
    return mode_ == kNativeMIDI ? charactersPerLine_ : kStripLength;
}

void Tessel_HiResButtonDisplayMIDIorEmulationAction::Activate() {
    // Only native MIDI with a taken ROM-icon mode asks for the icon screen.
    const bool icon = mode_ == kNativeMIDI && midiDisplayMode_ == kIconDisplay;
    if (mode_ != kNativeMIDI && mode_ != kEmulation) {
        return;
    }
    // Native MIDI uses the host's last line count; emulation asks for two lines.
    const auto lines = static_cast<std::uint32_t>(GetLineCount());
    QueueMessageForUnit(kScreenDefRoom,
                        [&](VNL_Driver_Constants& constants, std::uint32_t group,
                            std::uint32_t index, std::uint8_t* buffer, std::uint32_t& length) {
                            auto* product = dynamic_cast<Tessel_Driver_Constants*>(&constants);
                            if (!product) {
                                return false;
                            }
                            // Constants that are not the product's send nothing.
                            return icon ? product->GetOutgoingHiResLCDButtonRomIconScreenDefMessage(
                                              group, index, buffer, length)
                                        : product->GetOutgoingHiResLCDButtonTextScreenDefMessage(
                                              group, index, lines, buffer, length);
                        });
}

std::uint32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::GetDisplayText(char* buffer,
                                                                             std::uint32_t size) {
    // Icon mode, and modes other than the two, show no text.
    const bool text =
        mode_ == kEmulation || (mode_ == kNativeMIDI && midiDisplayMode_ == kTextDisplay);
    return text ? CopyDisplayText(text_, buffer, size) : 0;
}

std::uint32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::UnmappedMessageLength() {
    const auto* constants = dynamic_cast<const Tessel_Driver_Constants*>(DriverConstants());
    // Only emulation has unmapped messages, sized for the control's group by the product's
    // constants.
    if (mode_ != kEmulation || !constants || !Control()) {
        return 0;
    }
    return constants->GetOutgoingHiResLCDButtonTextMessageLength(Control()->GroupIndex());
}

bool Tessel_HiResButtonDisplayMIDIorEmulationAction::UnitHasLCDButtons() const {
    const StandaloneMode unit = UnitMode();
    // The screen commands use this test: on other units the commands are accepted but change
    // nothing.
    return IsKDWFamily(unit) || unit == StandaloneMode::Ky;
}

bool Tessel_HiResButtonDisplayMIDIorEmulationAction::AnswersInThisUnit() const {
    const std::uint32_t group = Control() ? Control()->GroupIndex() : 0;
    // A control in the KDW or Ky LCD-button group answers only while a unit of that kind is
    // connected; a control of any other group answers on any unit.
    if (group == Index(DisplayGroup::KDWLCDButtons)) {
        return IsKDWFamily(UnitMode());
    }
    if (group == Index(DisplayGroup::KyLCDButtons)) {
        return UnitMode() == StandaloneMode::Ky;
    }
    return true;
}

std::uint32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::UnmapMessage(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    // Messages for a control on an unselected layer are dropped, so only the visible layer's
    // buttons take host text.
    if (!AnswersInThisUnit() || !OnSelectedLayer()) {
        return 0;
    }
    if (mode_ == kEmulation) {
        return TakeHostLCD(message, out);
    }
    if (mode_ == kNativeMIDI) {
        return TakeNativeCommand(message, out);
    }
    return 0;
}

// The part of a host write that covers the strip goes to the button's line;
// only a line that changed is sent.
std::uint32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::TakeHostLCD(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    if (!hasStrip_ || message.size() < kFramingLength || !IsHostCommand(message, C::kLCDDisplay)) {
        return 0;
    }
    // The offset byte is read as signed, so bytes of 0x80 and above are refused with the
    // negatives; 112 or more is past both lines.
    const auto hostOffset = static_cast<std::int8_t>(message[kOffsetPosition]);
    if (hostOffset < 0 || hostOffset >= kHostLCDLength) {
        return 0;
    }
    const auto offset = static_cast<std::uint8_t>(hostOffset);
    // Characters are capped at the end of the host LCD: 10 characters at offset 108 leave 4, so
    // the count always fits eight bits.
    const auto count = static_cast<std::uint8_t>(
        std::min<std::size_t>(message.size() - kFramingLength, kHostLCDLength - offset));
    VNL_Driver_Constants* constants = DriverConstants();
    const std::uint32_t cpl = kStripLength;
    std::uint32_t written = 0;
    for (std::uint32_t line = 0; line < kEmulationLines; ++line) {
        const std::uint8_t strip = line == 0 ? upperStripOffset_ : lowerStripOffset_;
        const std::size_t textOffset = line * (cpl + 1);
        SVNLRange overlap;
        // A write that misses the strip, or meets it with no characters, leaves that line alone.
        // For example, 5 characters written at offset 19 meet the upper strip 21 as {21, 3} and
        // miss the lower strip 77.
        if (!RangesOverlap({offset, count}, {strip, kStripLength}, overlap) ||
            overlap.length == 0) {
            continue;
        }
        std::string characters;
        for (std::size_t i = 0; i < overlap.length; ++i) {
            // The overlap starts overlap.start − offset characters into the write, so {21, 3} from
            // offset 19 takes the third to fifth characters. Control characters show as spaces.
            const std::uint8_t c = message[kFirstCharacter + overlap.start - offset + i];
            characters.push_back(c < kFirstPrintable ? ' ' : static_cast<char>(c));
        }
        // Each line starts cpl + 1 characters after the one before: an overlap at 79 on lower
        // strip 77 lands at 2 + 8 = 10.
        const std::size_t position = overlap.start - strip + textOffset;
        // Unchanged characters send nothing, so a host that repeats its LCD produces no output.
        if (text_.compare(position, characters.size(), characters) == 0) {
            continue;
        }
        text_.replace(position, characters.size(), characters);
        // Each line message gets at most 32 bytes of the room left in out.
        auto length = std::min<std::uint32_t>(kLineMessageRoom,
                                              static_cast<std::uint32_t>(out.size()) - written);
        if (constants && constants->DisplayGroupAndTextToOutgoingMIDIMessage(
                             Control()->GroupIndex(), Control()->ControlIndex(),
                             std::string_view(text_).substr(textOffset, cpl), out.data() + written,
                             length, line, true)) {
            written += length;
        }
    }
    return written;
}

std::uint32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::TakeNativeCommand(
    std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    const auto length = static_cast<std::uint32_t>(message.size());
    // A message of fewer than six bytes has no command byte.
    if (message.size() <= kCommandPosition) {
        return 0;
    }
    const std::uint8_t button = message[kButtonPosition];
    const std::uint8_t command = message[kCommandPosition];
    if (IsKDWFamily(UnitMode()) && MessageIsKDWLCDCommand(message.data(), length, true)) {
        // For example, button byte 0x0B reaches control 3.
        const bool mine = (button & kKDWButtonMask) == Control()->ControlIndex();
        return mine ? TakeScreenCommand(command, message, out) : 0;
    }
    if (UnitMode() == StandaloneMode::Ky &&
        MessageIsKyLCDButtonDisplayCommand(message.data(), length, true) && IsBankButton(button)) {
        if (command == kColoursCommand) {
            // The colours command needs both colour bytes; it updates the button here and sends
            // nothing on.
            if (message.size() >= kColoursLength) {
                TakeColours(message[kDataPosition], message[kDataPosition + 1]);
            }
            return 0;
        }
        return TakeScreenCommand(command, message, out);
    }
    return 0;
}

bool Tessel_HiResButtonDisplayMIDIorEmulationAction::IsBankButton(std::uint8_t button) const {
    const auto* keyset = dynamic_cast<const Tessel_DriverKeyset*>(OwningKeyset());
    const std::uint32_t bank = keyset ? keyset->TesselKyBank() : 0;
    // Button 1 in bank 2 matches control 2 × kKyLCDButtonsPerBank + 1; a button number outside one
    // bank matches no control.
    return button < vnl::common::kKyLCDButtonsPerBank &&
           bank * vnl::common::kKyLCDButtonsPerBank + button == Control()->ControlIndex();
}

// The display's own button keeps the host's colours, so that its redraws
// show them.
void Tessel_HiResButtonDisplayMIDIorEmulationAction::TakeColours(std::uint8_t on,
                                                                 std::uint8_t off) {
    onColour_ = on;
    offColour_ = off;
    // The colours go to the multi-colour button with this control's index in the Ky LCD-button
    // group of the same layer. Any other kind of button keeps only the stored colours.
    VNL_DriverLayer* layer = Control()->Layer();
    auto* button = layer ? dynamic_cast<VNL_Driver_MultiColorButtonControl*>(layer->ControlAt(
                               Index(ControlGroup::KyLCDButtons), Control()->ControlIndex()))
                         : nullptr;
    if (button) {
        button->SetOnColor(on);
        button->SetOffColor(off);
    }
}

std::uint32_t Tessel_HiResButtonDisplayMIDIorEmulationAction::TakeScreenCommand(
    std::uint8_t command, std::span<const std::uint8_t> message, std::span<std::uint8_t> out) {
    bool taken = false;
    if (command == kScreenModeCommand) {
        taken = message.size() > kDataPosition && SetScreenModeFromMIDI(message[kDataPosition]);
    } else if (command == kScreenDataCommand) {
        taken = SetScreenDataFromMIDI(message);
    }
    // A command that is refused, unknown or larger than out sends nothing; an accepted one is
    // copied to out unchanged.
    if (!taken || message.size() > out.size()) {
        return 0;
    }
    std::copy(message.begin(), message.end(), out.begin());
    return static_cast<std::uint32_t>(message.size());
}

bool Tessel_HiResButtonDisplayMIDIorEmulationAction::SetScreenModeFromMIDI(std::uint8_t modeByte) {
    const DriverContext* context = Control() ? Control()->Context() : nullptr;
    // Without a context that has a unit output, the mode is refused and the command is not sent.
    if (!context || !context->UnitOut()) {
        return false;
    }
    // Units without LCD buttons leave the state as it is but still accept the command, so it is
    // passed on.
    if (!UnitHasLCDButtons()) {
        return true;
    }
    // The ROM-icon mode resets the icon number until a screen-data command picks one.
    if (modeByte == kRomIconScreenMode) {
        midiDisplayMode_ = kIconDisplay;
        iconNumber_ = 0;
        return true;
    }
    // Mode byte 0x01, for example, gives three lines of eight and a blank text of 26 characters.
    const auto* mode = std::ranges::find(kTextScreenModes, modeByte, &ScreenMode::modeByte);
    if (mode == kTextScreenModes.end()) {
        return false;
    }
    midiDisplayMode_ = kTextDisplay;
    lineCount_ = mode->lines;
    charactersPerLine_ = mode->charactersPerLine;
    text_ = BlankLines(lineCount_, charactersPerLine_);
    return true;
}

bool Tessel_HiResButtonDisplayMIDIorEmulationAction::SetScreenDataFromMIDI(
    std::span<const std::uint8_t> message) {
    if (!UnitHasLCDButtons()) {
        return true;
    }
    // A message of fewer than eight bytes has neither a line byte nor a first character.
    if (message.size() < kScreenDataFraming) {
        return false;
    }
    // In icon mode the first character byte is the icon number, and the line byte is not read.
    if (midiDisplayMode_ == kIconDisplay) {
        iconNumber_ = message[kScreenDataFirstCharacter];
        return true;
    }
    const std::size_t line = message[kDataPosition];
    const auto cpl = static_cast<std::size_t>(charactersPerLine_);
    if (midiDisplayMode_ != kTextDisplay || line >= static_cast<std::size_t>(lineCount_) ||
        message.size() - kScreenDataFraming != cpl) {
        return false;
    }
    // Before the host's first screen mode the text is not in the layout's
    // form; the lines not written are blank.
    if (text_.size() != static_cast<std::size_t>(lineCount_) * (cpl + 1) - 1) {
        text_ = BlankLines(lineCount_, charactersPerLine_);
    }
    std::copy_n(message.begin() + kScreenDataFirstCharacter, cpl,
                text_.begin() + static_cast<std::ptrdiff_t>(line * (cpl + 1)));
    return true;
}
