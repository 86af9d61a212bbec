/*
 * Turns control and display indices into device messages, either for the main unit or for the
 * expansion unit's rules when the I/O processor reports a stand-alone mode, and it also parses
 * trackball and display replies back into values. Each builder reads CurrentStandaloneMode anew,
 * tries the channel-strip or Ky rule functions first, and otherwise falls back to the main unit's
 * control and display rows. Finished messages reach the caller's buffer through
 * CopyMessageToBuffer. Rejected builds mostly end in Fail, so length reads 0 afterwards. Between
 * calls the only state kept is the mode source and the per-channel touch bytes.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlMessageInfo.h"
#include "VNL_MIDI_Drivers/core/base/protocol/DeviceMessage.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneRules.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ToSevenBitASCII.h"
#include "VNL_MIDI_Drivers/core/base/protocol/UnitDisplayMessages.h"
#include "VNL_MIDI_Drivers/core/base/protocol/UnitMessageTables.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;
using vnl::common::kKyLCDButtonsPerBank;

// Size of touchStates_ and the value MaxChannels reports; a channel of 32 or above reads as 0 and
// is never stored.
constexpr std::uint32_t kChannelCount = 32;
constexpr std::uint32_t kKDWLCDButtonCount = vnl::common::kStripsPerUnit;
// Code bytes handed to ScreenDefMessage for a RAM-icon and a ROM-icon screen definition.
constexpr std::uint8_t kRamIconScreenCode = 0x20;
constexpr std::uint8_t kRomIconScreenCode = 0x40;
// Trackballs 0 to 2 are accepted; the lamp bytes written below step by 4 per trackball.
constexpr std::uint32_t kTrackballCount = 3;

// Shared failure exit: zeroing length before returning false means a caller that ignores the
// result still finds no bytes in the buffer to use.
bool Fail(std::uint32_t& length) {
    length = 0;
    return false;
}

// Both indices are bounded before the group is cast to ControlGroup and used to look up a row, so
// an out-of-range group never reaches the tables.
bool IsControlIndex(std::uint32_t group, std::uint32_t control) {
    return group < vnl::common::kControlGroupCount && control < vnl::common::kMaxPerGroup;
}

// The display counterpart: both checks must pass before a display group is cast and its row looked
// up.
bool IsDisplayIndex(std::uint32_t displayGroup, std::uint32_t display) {
    return displayGroup < vnl::common::kDisplayGroupCount && display < vnl::common::kMaxPerGroup;
}

// The 24-channel unit's parameter and action buttons build their note but do
// not report it as a message to send.
bool KyButtonShowsState(ControlGroup group) {
    // Used only on the Ky incoming path, where the note is still copied into the buffer and only
    // the result turns false.
    return group != ControlGroup::KyParameterButtons && group != ControlGroup::KyActionButtons;
}

// A message of three-byte channel messages as a flagged stream: each gets the
// high nibble of its status byte as its flag.
bool CopyFlaggedToBuffer(const DeviceMessage& message, std::uint8_t* buffer,
                         std::uint32_t& length) {
    // Example: 90 3C 7F B0 10 01 becomes 09 90 3C 7F 0B B0 10 01, with one flag byte ahead of each
    // group. A trailing group shorter than three bytes still gets its flag but keeps only the
    // bytes that exist.
    DeviceMessage flagged;
    for (std::uint32_t i = 0; i < message.length; i += 3) {
        flagged.bytes[flagged.length++] = static_cast<std::uint8_t>(message.bytes[i] >> 4);
        for (std::uint32_t j = i; j < i + 3 && j < message.length; ++j) {
            flagged.bytes[flagged.length++] = message.bytes[j];
        }
    }
    return CopyMessageToBuffer(flagged, buffer, length);
}

std::optional<std::uint8_t> ScreenDefinitionCode(std::uint32_t lineCount) {
    constexpr std::array<std::uint8_t, 5> codes{0x00, 0x41, 0x02, 0x01, 0x00};
    // lineCount 0 to 4 picks a code by index; 5 or more gives no code, and the screen-definition
    // request then fails.
    if (lineCount >= codes.size()) {
        return std::nullopt;
    }
    return codes[lineCount];
}

bool TrackballLampMessage(const std::uint8_t* message, std::uint32_t length, std::uint8_t command) {
    // A reply is accepted only if it is at least eight bytes long, starts with the
    // system-exclusive header for the main unit and carries the expected command at byte 4. This
    // keeps the callers' reads of bytes 5 and 6 inside the message.
    return length >= 8 &&
           StartsWith(message, length,
                      std::array<std::uint8_t, 4>{0xF0, VNL_Driver_Constants::kManufacturerID,
                                                  kMainUnitByte, 0x55}) &&
           message[4] == command;
}

}  // namespace

Tessel_Driver_Constants::Tessel_Driver_Constants(StandaloneModeSource source)
    : modeSource_(std::move(source)) {}

Tessel_Driver_Constants::~Tessel_Driver_Constants() = default;

StandaloneMode Tessel_Driver_Constants::CurrentStandaloneMode() const {
    // An empty std::function cannot be called, so it is tested first; None then stands for the
    // main unit.
    return modeSource_ ? modeSource_() : StandaloneMode::None;
}

bool Tessel_Driver_Constants::IsKDWFamily() const {
    // The free function of the same name takes the mode as an argument; this member only supplies
    // the current one.
    return ::IsKDWFamily(CurrentStandaloneMode());
}

bool Tessel_Driver_Constants::ControlAndGroupToOutgoingMIDIMessage(
    std::uint32_t group, std::uint32_t control, std::int32_t value, std::uint8_t* buffer,
    std::uint32_t& length, bool /*flag*/) {
    if (!IsControlIndex(group, control)) {
        return Fail(length);
    }
    const auto named = static_cast<ControlGroup>(group);
    const StandaloneMode mode = CurrentStandaloneMode();
    // Rules take precedence over the table. A channel-strip mode asks ChannelStripRuleMessage for
    // the outgoing direction (last argument false), Ky mode asks its own rule, and only when
    // neither yields a message is the main-unit row used.
    std::optional<DeviceMessage> rule;
    if (IsChannelStripMode(mode)) {
        rule = ChannelStripRuleMessage(mode, named, control, RuleValue::Of(value), false);
    } else if (mode == StandaloneMode::Ky) {
        rule = TesselKyOutgoingRuleMessage(named, control, value);
    }
    if (rule) {
        return CopyMessageToBuffer(*rule, buffer, length);
    }
    const ControlMessageInfo& row = OutgoingControlRow(named, control);
    // The row's message is copied first. A row that does not show state therefore still fills the
    // buffer, but the call returns false.
    return CopyMessageToBuffer(ControlMessageInfoToMessage(row, value), buffer, length) &&
           row.ShowsState();
}

bool Tessel_Driver_Constants::ControlAndGroupToRawMessage(std::uint32_t group,
                                                          std::uint32_t control,
                                                          std::uint8_t* buffer,
                                                          std::uint32_t& length) {
    if (!IsControlIndex(group, control)) {
        return Fail(length);
    }
    const auto named = static_cast<ControlGroup>(group);
    const StandaloneMode mode = CurrentStandaloneMode();
    if (IsChannelStripMode(mode)) {
        // The touch row has no raw form: the unit answers touch only on request.
        const auto rule =
            ChannelStripRuleMessage(mode, named, control, RuleValue::Placeholders(), false);
        // With placeholders instead of a value the rule gives only the message's shape. A control
        // without a rule in these modes fails rather than falling back to the table.
        return rule ? CopyMessageToBuffer(*rule, buffer, length) : Fail(length);
    }
    const ControlMessageInfo& row = OutgoingControlRow(named, control);
    // Outside the channel-strip modes, Ky mode included, the raw form is the row's template bytes
    // as stored, with no value filled in.
    return CopyMessageToBuffer(row.messageTemplate.data(), row.length, buffer, length);
}

bool Tessel_Driver_Constants::ControlAndGroupToIncomingMIDIMessage(std::uint32_t group,
                                                                   std::uint32_t control,
                                                                   std::int32_t value,
                                                                   std::uint8_t* buffer,
                                                                   std::uint32_t& length) {
    if (!IsControlIndex(group, control)) {
        return Fail(length);
    }
    const auto named = static_cast<ControlGroup>(group);
    const StandaloneMode mode = CurrentStandaloneMode();
    if (IsChannelStripMode(mode)) {
        // The last argument true selects the incoming direction, and the result is written as a
        // flagged stream like the other incoming paths.
        const auto rule = ChannelStripRuleMessage(mode, named, control, RuleValue::Of(value), true);
        return rule ? CopyFlaggedToBuffer(*rule, buffer, length) : Fail(length);
    }
    if (mode == StandaloneMode::Ky) {
        const auto note = TesselKyIncomingNote(named, control, value);
        // A Ky note is flagged into the buffer even for parameter and action buttons;
        // KyButtonShowsState only turns the result false for them.
        return note ? CopyFlaggedToBuffer(*note, buffer, length) && KyButtonShowsState(named)
                    : Fail(length);
    }
    const ControlMessageInfo& row = IncomingControlRow(named, control);
    // A row of length 0 has no incoming message, so the request fails instead of producing an
    // empty flagged stream.
    if (row.length == 0) {
        return Fail(length);
    }
    return CopyFlaggedToBuffer(ControlMessageInfoToMessage(row, value), buffer, length) &&
           row.ShowsState();
}

bool Tessel_Driver_Constants::WholeLineMessage(DisplayGroup displayGroup, std::uint32_t display,
                                               const std::string& ascii, std::uint8_t* buffer,
                                               std::uint32_t& length, std::uint32_t attribute) {
    // Read once for the Ky cases; the KDW case reads the mode again through IsKDWFamily.
    const StandaloneMode mode = CurrentStandaloneMode();
    switch (displayGroup) {
        case DisplayGroup::MainLCD: {
            const DisplayMessageInfo& row = OutgoingDisplayRow(displayGroup, display);
            // Rows without a template fail. Otherwise the line starts at the row's own position
            // and spans its full width.
            if (!row.HasTemplate()) {
                return Fail(length);
            }
            return BuildDisplayLineMessage(row, SevenBitData(row.position), ascii, row.width,
                                           buffer, length);
        }
        case DisplayGroup::Timecode:
            // Only display 0 exists in the timecode group.
            return display == 0 ? BuildTimecodeMessage(ascii, buffer, length) : Fail(length);
        case DisplayGroup::KDWLCDButtons:
            // Buttons are checked against kKDWLCDButtonCount and all share row 0 of the group. The
            // button number is passed as its own byte, together with the attribute.
            if (!IsKDWFamily() || display >= kKDWLCDButtonCount) {
                return Fail(length);
            }
            return BuildLCDButtonMessage(OutgoingDisplayRow(displayGroup, 0),
                                         static_cast<std::uint8_t>(display),
                                         SevenBitData(attribute), ascii, buffer, length);
        case DisplayGroup::KyLines: {
            const DisplayMessageInfo& row = OutgoingDisplayRow(displayGroup, display);
            // The row is looked up before this check but used only for displays 0 and 1, and only
            // in Ky mode.
            if (mode != StandaloneMode::Ky || display > 1) {
                return Fail(length);
            }
            return BuildDisplayLineMessage(row, SevenBitData(row.position), ascii, row.width,
                                           buffer, length);
        }
        case DisplayGroup::KyLCDButtons:
            if (mode != StandaloneMode::Ky) {
                return Fail(length);
            }
            return BuildLCDButtonMessage(OutgoingDisplayRow(displayGroup, 0),
                                         static_cast<std::uint8_t>(display % kKyLCDButtonsPerBank),
                                         SevenBitData(attribute), ascii, buffer, length);
        default:
            return Fail(length);
    }
}

bool Tessel_Driver_Constants::DisplayGroupAndTextToOutgoingMIDIMessage(
    std::uint32_t displayGroup, std::uint32_t display, std::string_view text, std::uint8_t* buffer,
    std::uint32_t& length, std::uint32_t attribute, bool /*flag*/) {
    if (!IsDisplayIndex(displayGroup, display)) {
        return Fail(length);
    }
    // The text is reduced to 7-bit ASCII before any builder sees it, so every character byte
    // passed on is below 0x80.
    return WholeLineMessage(static_cast<DisplayGroup>(displayGroup), display, ToSevenBitASCII(text),
                            buffer, length, attribute);
}

bool Tessel_Driver_Constants::DisplayGroupAndTextToOutgoingMIDIMessage(
    std::uint32_t displayGroup, std::uint32_t display, std::string_view text, std::uint8_t* buffer,
    std::uint32_t offset, std::uint32_t& length, std::uint32_t attribute, bool /*flag*/) {
    if (!IsDisplayIndex(displayGroup, display)) {
        return Fail(length);
    }
    const auto named = static_cast<DisplayGroup>(displayGroup);
    const std::string ascii = ToSevenBitASCII(text);
    // Looked up once for all cases, although the Timecode and KyLCDButtons cases do not use it.
    const DisplayMessageInfo& row = OutgoingDisplayRow(named, display);
    switch (named) {
        case DisplayGroup::MainLCD: {
            // An offset at or past the line width leaves nothing to write and fails.
            if (!row.HasTemplate() || offset >= row.width) {
                return Fail(length);
            }
            // The characters stay inside the line: past its end lies the next
            // display's text.
            const std::string shown = ascii.substr(0, row.width - offset);
            // Example with width 10 and offset 7: shown keeps 3 characters, which start at
            // row.position + 7, and its length becomes the width of this message.
            return BuildDisplayLineMessage(row, SevenBitData(row.position + offset), shown,
                                           static_cast<std::uint32_t>(shown.size()), buffer,
                                           length);
        }
        case DisplayGroup::Timecode:
            return display == 0 ? BuildTimecodeDigitMessage(ascii, offset, buffer, length)
                                : Fail(length);
        case DisplayGroup::KyLines: {
            if (CurrentStandaloneMode() != StandaloneMode::Ky || display > 1 ||
                offset >= row.width) {
                return Fail(length);
            }
            // A short text takes a field of a fifth of the line, a longer one the line.
            const std::uint32_t fifth = row.width / 5;
            // Example with width 40: fifth is 8, so a 3-character text takes a field of 8, and at
            // offset 36 that field is cut to 4. A 12-character text takes the full 40, cut to 40 -
            // offset.
            std::uint32_t field = ascii.size() <= fifth ? fifth : row.width;
            field = std::min(field, row.width - offset);
            // The width passed is field even when the text is shorter than it.
            return BuildDisplayLineMessage(row, SevenBitData(row.position + offset),
                                           std::string_view(ascii).substr(0, field), field, buffer,
                                           length);
        }
        case DisplayGroup::KyLCDButtons:
            // LCD button text has no partial form: offset is ignored and the whole button is
            // rebuilt.
            return WholeLineMessage(named, display, ascii, buffer, length, attribute);
        default:
            return Fail(length);
    }
}

bool Tessel_Driver_Constants::GetTrackballColorMessage(std::uint32_t trackball,
                                                       std::uint32_t colourBits,
                                                       std::uint8_t* buffer,
                                                       std::uint32_t& length) {
    if (trackball >= kTrackballCount) {
        return Fail(length);
    }
    // Lamp state 0 lights the lamp.
    DeviceMessage a = DeviceMessage::FromTemplate(KTR_Ferrule_Slave_trackball_a1_color_Msg);
    // Two lamp messages share one buffer. Trackball 1 writes lamp bytes 0x0E and 0x0F, and
    // trackball 2 writes 0x12 and 0x13.
    a.bytes[5] = static_cast<std::uint8_t>(0x0A + 4 * trackball);
    // Bit 0 of colourBits drives the first lamp and bit 1 the second; a set bit writes 0 and a
    // clear bit writes 1.
    a.bytes[6] = (colourBits & 0x01) != 0 ? 0 : 1;
    DeviceMessage b = DeviceMessage::FromTemplate(KTR_Ferrule_Slave_trackball_b1_color_Msg);
    b.bytes[5] = static_cast<std::uint8_t>(0x0B + 4 * trackball);
    b.bytes[6] = (colourBits & 0x02) != 0 ? 0 : 1;
    // b's bytes are appended after a's, so the copied length is the sum of both template lengths.
    DeviceMessage both = a;
    for (std::uint32_t i = 0; i < b.length; ++i) {
        both.bytes[both.length++] = b.bytes[i];
    }
    return CopyMessageToBuffer(both, buffer, length);
}

bool Tessel_Driver_Constants::TrackballColorMessageToColorAndTrackball(const std::uint8_t* message,
                                                                       std::uint32_t length,
                                                                       std::uint32_t& colourBit,
                                                                       bool& lit,
                                                                       std::uint32_t& trackball) {
    // Only command 0x03 is a lamp reply; the brightness reply uses 0x04 with the same header.
    if (!TrackballLampMessage(message, length, 0x03)) {
        return false;
    }
    const std::uint8_t lamp = message[5];
    // This inverts GetTrackballColorMessage: 0x0E gives colour bit 1 and trackball (0x0E - 0x0A) /
    // 4 = 1. Any other byte is rejected, and the outputs are left untouched.
    if (lamp == 0x0A || lamp == 0x0E || lamp == 0x12) {
        colourBit = 1;
        trackball = (lamp - 0x0Au) / 4;
    } else if (lamp == 0x0B || lamp == 0x0F || lamp == 0x13) {
        colourBit = 2;
        trackball = (lamp - 0x0Bu) / 4;
    } else {
        return false;
    }
    // As when building, 0 means lit.
    lit = message[6] == 0;
    return true;
}

bool Tessel_Driver_Constants::GetTrackballBrightnessMessage(std::uint32_t trackball,
                                                            std::uint32_t brightness,
                                                            std::uint8_t* buffer,
                                                            std::uint32_t& length) {
    if (trackball >= kTrackballCount) {
        return Fail(length);
    }
    DeviceMessage message =
        DeviceMessage::FromTemplate(KTR_Ferrule_Slave_trackball_1_brightness_Msg);
    // Unlike the colour message, the trackball number goes in as it is, and the brightness passes
    // through SevenBitData.
    message.bytes[5] = static_cast<std::uint8_t>(trackball);
    message.bytes[6] = SevenBitData(brightness);
    return CopyMessageToBuffer(message, buffer, length);
}

bool Tessel_Driver_Constants::TrackballBrightnessMessageToBrightnessAndTrackball(
    const std::uint8_t* message, std::uint32_t length, std::uint32_t& brightness,
    std::uint32_t& trackball) {
    if (!TrackballLampMessage(message, length, 0x04)) {
        return false;
    }
    // Neither byte is range-checked here, so the values come back exactly as the message holds
    // them.
    trackball = message[5];
    brightness = message[6];
    return true;
}

bool Tessel_Driver_Constants::GetTextForDisplayFromMIDIMessage(std::uint32_t displayGroup,
                                                               std::uint32_t display,
                                                               const std::uint8_t* message,
                                                               std::uint32_t length,
                                                               std::string& text) {
    // Fails without touching text or zeroing anything; the parsing itself is left to
    // ReadDisplayText, which gets the outgoing row.
    if (!IsDisplayIndex(displayGroup, display)) {
        return false;
    }
    const auto named = static_cast<DisplayGroup>(displayGroup);
    return ReadDisplayText(OutgoingDisplayRow(named, display), named, display, message, length,
                           text);
}

std::uint32_t Tessel_Driver_Constants::MaxControlsPerGroup() const {
    return vnl::common::kMaxPerGroup;
}

std::uint32_t Tessel_Driver_Constants::MaxDisplaysPerGroup() const {
    return vnl::common::kMaxPerGroup;
}

std::uint32_t Tessel_Driver_Constants::MaxChannels() const {
    return kChannelCount;
}

std::uint8_t Tessel_Driver_Constants::TouchSenseStateForChannel(std::uint32_t channel) const {
    return channel < kChannelCount ? touchStates_[channel] : 0;
}

void Tessel_Driver_Constants::SetTouchSenseStateForChannel(std::uint32_t channel,
                                                           std::uint8_t state) {
    if (channel < kChannelCount) {
        touchStates_[channel] = state;
    }
}

std::uint32_t Tessel_Driver_Constants::MainDisplayGroupID() const {
    return vnl::common::Index(DisplayGroup::MainLCD);
}

bool Tessel_Driver_Constants::GetButtonColorMessage(std::uint32_t group, std::uint32_t control,
                                                    std::uint32_t firstColour,
                                                    std::uint32_t secondColour,
                                                    std::uint8_t* buffer, std::uint32_t& length) {
    const StandaloneMode mode = CurrentStandaloneMode();
    // The KDW LCD button group is coloured only in a KDW-family mode, and the Ky group only in Ky
    // mode. Any other group, or either group in the wrong mode, fails.
    if (group == vnl::common::Index(ControlGroup::KDWLCDButtons) && IsKDWFamily()) {
        DeviceMessage message = DeviceMessage::FromTemplate(Tessel_KDW_SA_Set_Color_Command);
        message.bytes[4] = SevenBitData(control);
        message.bytes[6] = SevenBitData(firstColour);
        message.bytes[7] = SevenBitData(secondColour);
        return CopyMessageToBuffer(message, buffer, length);
    }
    if (group == vnl::common::Index(ControlGroup::KyLCDButtons) && mode == StandaloneMode::Ky) {
        DeviceMessage message = DeviceMessage::FromTemplate(TesselKy_Set_Color_Command);
        // The Ky control number is folded into one bank before it is written, as with the Ky
        // button text.
        message.Fill(0xF8, SevenBitData(control % kKyLCDButtonsPerBank));
        message.Fill(0xF4, SevenBitData(firstColour));
        message.Fill(0xF5, SevenBitData(secondColour));
        return CopyMessageToBuffer(message, buffer, length);
    }
    return Fail(length);
}

bool Tessel_Driver_Constants::ScreenDefMessage(DisplayGroup displayGroup, std::uint32_t button,
                                               std::uint8_t code, std::uint8_t* buffer,
                                               std::uint32_t& length) {
    // Same group-and-mode pairing as for colours. The KDW button number is written as given, while
    // the Ky one is folded into one bank.
    if (displayGroup == DisplayGroup::KDWLCDButtons && IsKDWFamily()) {
        DeviceMessage message = DeviceMessage::FromTemplate(Tessel_KDW_SA_Set_Screen_Def_Command);
        message.Fill(0xF1, SevenBitData(button));
        message.Fill(0xF3, code);
        return CopyMessageToBuffer(message, buffer, length);
    }
    if (displayGroup == DisplayGroup::KyLCDButtons &&
        CurrentStandaloneMode() == StandaloneMode::Ky) {
        DeviceMessage message = DeviceMessage::FromTemplate(TesselKy_Set_Screen_Def_Command);
        message.Fill(0xF8, SevenBitData(button % kKyLCDButtonsPerBank));
        message.Fill(0xF9, code);
        return CopyMessageToBuffer(message, buffer, length);
    }
    return Fail(length);
}

bool Tessel_Driver_Constants::GetOutgoingHiResLCDButtonTextScreenDefMessage(
    std::uint32_t displayGroup, std::uint32_t button, std::uint32_t lineCount, std::uint8_t* buffer,
    std::uint32_t& length) {
    // A line count without a code fails before the group or the mode is examined.
    const auto code = ScreenDefinitionCode(lineCount);
    return code ? ScreenDefMessage(static_cast<DisplayGroup>(displayGroup), button, *code, buffer,
                                   length)
                : Fail(length);
}

bool Tessel_Driver_Constants::GetOutgoingHiResLCDButtonRamIconScreenDefMessage(
    std::uint32_t displayGroup, std::uint32_t button, std::uint8_t* buffer, std::uint32_t& length) {
    // RAM icons are defined only for the Ky button group, and ScreenDefMessage then also requires
    // Ky mode.
    if (displayGroup != vnl::common::Index(DisplayGroup::KyLCDButtons)) {
        return Fail(length);
    }
    return ScreenDefMessage(DisplayGroup::KyLCDButtons, button, kRamIconScreenCode, buffer, length);
}

bool Tessel_Driver_Constants::GetOutgoingHiResLCDButtonRomIconScreenDefMessage(
    std::uint32_t displayGroup, std::uint32_t button, std::uint8_t* buffer, std::uint32_t& length) {
    // ROM icons may go to either button group; ScreenDefMessage enforces the matching mode.
    return ScreenDefMessage(static_cast<DisplayGroup>(displayGroup), button, kRomIconScreenCode,
                            buffer, length);
}

bool Tessel_Driver_Constants::GetOutgoingHiResLCDButtonRomIconScreenDataMessage(
    std::uint32_t displayGroup, std::uint32_t button, std::uint32_t icon, std::uint8_t* buffer,
    std::uint32_t& length) {
    // Here length is read as the space the caller offers: under nine bytes the request fails
    // before anything is built.
    constexpr std::uint32_t kIconMessageLength = 9;
    const auto named = static_cast<DisplayGroup>(displayGroup);
    const bool kdwButton =
        named == DisplayGroup::KDWLCDButtons && IsKDWFamily() && button < kKDWLCDButtonCount;
    const bool kyButton =
        named == DisplayGroup::KyLCDButtons && CurrentStandaloneMode() == StandaloneMode::Ky;
    // An icon message cut short would leave the unit waiting for its end.
    if (!(kdwButton || kyButton) || length < kIconMessageLength) {
        return Fail(length);
    }
    // The icon number travels as a one-character text, so BuildLCDButtonMessage places it where a
    // button's text would go, with attribute 0.
    const std::string iconByte(1, static_cast<char>(SevenBitData(icon)));
    const auto buttonByte =
        static_cast<std::uint8_t>(kyButton ? button % kKyLCDButtonsPerBank : button);
    return BuildLCDButtonMessage(OutgoingDisplayRow(named, 0), buttonByte, 0, iconByte, buffer,
                                 length);
}

std::uint32_t Tessel_Driver_Constants::GetOutgoingHiResLCDButtonTextMessageLength(
    std::uint32_t displayGroup) const {
    // Fixed text-message lengths per display group; any other group gives 0.
    switch (static_cast<DisplayGroup>(displayGroup)) {
        case DisplayGroup::KDWLCDButtons:
            return 15;
        case DisplayGroup::KyLines:
            return 16;
        case DisplayGroup::KyLCDButtons:
            return 18;
        default:
            return 0;
    }
}
