/*
 * Draws the high-resolution LCD buttons as either one built-in ROM icon or a few lines of text
 * taken from the display action. The layout comes from a text action, a host-controlled action, or
 * the default of two lines of seven characters. Display picks icon or text, and DisplayText clamps
 * the layout to the screen's limits. DisplayText then either sends all lines padded to the width
 * in one message or sends one message per line, depending on the connected unit. Every message is
 * built by the driver constants into a stack array and queued on the unit output; nothing is sent
 * without both. On the 24-channel unit a button counts as in view only when its bank is the
 * keyset's current Ky bank.
 */
#include "VNL_MIDI_Drivers/model/displays/Tessel_Driver_LCDButtonDisplayControl.h"

#include <algorithm>
#include <array>
#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayMIDIorEmulationAction.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayRomIconAction.h"
#include "VNL_MIDI_Drivers/actions/displays/Tessel_HiResButtonDisplayTextAction.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"

namespace {

using vnl::common::DisplayGroup;
using vnl::common::Index;
using Host = Tessel_HiResButtonDisplayMIDIorEmulationAction;

// Default text of two six-space lines. Display's empty-text fallback instead uses seven-space
// lines, matching kCharactersPerLine.
constexpr char kTwoBlankLines[] = "      \n      ";
constexpr char kTwoBlankHiResLines[] = "       \n       ";
constexpr char kBlankHiResLine[] = "       ";
constexpr std::uint32_t kCharactersPerLine = 7;
constexpr std::uint32_t kTwoLines = 2;
// Width reported while an icon is shown, since an icon has no characters per line.
constexpr std::uint32_t kIconWidth = 0;
// The KDW has eight LCD buttons; the layer keeps more places in the group.
constexpr std::uint32_t kKDWButtonCount = 8;

// Rooms offered to the message builders. QueueScreenMessage and SendLine clamp each one to
// kMessageBufferSize, the 64-byte array they write into.
constexpr std::uint32_t kActionTextSize = 64;
constexpr std::uint32_t kIconCapacity = 32;
constexpr std::uint32_t kLineCapacity = 32;
constexpr std::uint32_t kAllLinesCapacity = 64;
constexpr std::uint32_t kClearCapacity = 48;
constexpr std::uint32_t kMessageBufferSize = 64;
constexpr std::size_t kAllLinesBufferSize = 42;
// The all-lines string must hold the largest clamped layout: 4 lines × 10 characters = 40, which
// fits in 42.
static_assert(Tessel_Driver_LCDButtonDisplayControl::kMaxLineCount *
                  Tessel_Driver_LCDButtonDisplayControl::kMaxLineWidth <=
              kAllLinesBufferSize);

}  // namespace

Tessel_Driver_LCDButtonDisplayControl::Tessel_Driver_LCDButtonDisplayControl(
    std::uint32_t type, ControlName name, const ControlPlace& place)
    : VNL_Driver_LCDButtonDisplayControl(type, std::move(name), place) {
    // Replaces the root default text the base constructor set with the two-line blank.
    defaultText_ = kTwoBlankLines;
}

Tessel_Driver_LCDButtonDisplayControl::Tessel_Driver_LCDButtonDisplayControl(
    const vnl::plist::Dict& dictionary, const ControlPlace& place)
    : VNL_Driver_LCDButtonDisplayControl(dictionary, place) {
    defaultText_ = kTwoBlankLines;
}

void Tessel_Driver_LCDButtonDisplayControl::ReadFromArchive(const vnl::plist::Dict& dictionary) {
    // Set before the base read runs, so any default text the base read assigns replaces this
    // blank.
    defaultText_ = kTwoBlankLines;
    VNL_Driver_LCDButtonDisplayControl::ReadFromArchive(dictionary);
}

bool Tessel_Driver_LCDButtonDisplayControl::IsInView() {
    if (!VNL_Driver_LCDButtonDisplayControl::IsInView()) {
        return false;
    }
    const auto* keyset = dynamic_cast<const Tessel_DriverKeyset*>(keyset_);
    // Only KyLCDButtons are filtered by bank. A button shows only when index /
    // kKyLCDButtonsPerBank equals the keyset's TesselKyBank. Without a Tessel keyset the check is
    // skipped.
    return group_ != Index(DisplayGroup::KyLCDButtons) || !keyset ||
           index_ / vnl::common::kKyLCDButtonsPerBank == keyset->TesselKyBank();
}

std::uint32_t Tessel_Driver_LCDButtonDisplayControl::DisplayWidth() {
    // The checks run in order. A ROM-icon action gives 0. A text action gives its own width. A
    // host action gives 0 while it shows an icon and otherwise its width. Anything else gives 7.
    if (displayAction_ &&
        displayAction_->ActionType() == Tessel_HiResButtonDisplayRomIconAction::kActionType) {
        return kIconWidth;
    }
    if (const auto* text =
            dynamic_cast<const Tessel_HiResButtonDisplayTextAction*>(displayAction_)) {
        return text->GetCharactersPerLine();
    }
    if (const auto* host = HostContent()) {
        return IconToShow() ? kIconWidth : static_cast<std::uint32_t>(host->GetCharactersPerLine());
    }
    return kCharactersPerLine;
}

void Tessel_Driver_LCDButtonDisplayControl::Activate() {
    // The KDW group keeps places beyond the unit's eight buttons; nothing is sent for those.
    if (group_ == Index(DisplayGroup::KDWLCDButtons) && index_ >= kKDWButtonCount) {
        return;
    }
    if (action_) {
        // The action is activated before its text or icon is drawn. Without an action the button
        // is blanked, because Display would send nothing.
        action_->Activate();
        Display();
    } else {
        ClearDisplay();
    }
}

const Tessel_HiResButtonDisplayMIDIorEmulationAction*
Tessel_Driver_LCDButtonDisplayControl::HostContent() const {
    return dynamic_cast<const Host*>(displayAction_);
}

std::optional<std::uint32_t> Tessel_Driver_LCDButtonDisplayControl::IconToShow() {
    // A ROM-icon action always yields its icon. A host action yields one only in native MIDI mode
    // with icon display. Every other case returns none, and Display shows text instead.
    if (const auto* icon =
            dynamic_cast<const Tessel_HiResButtonDisplayRomIconAction*>(displayAction_)) {
        return icon->RomIcon();
    }
    const auto* host = HostContent();
    if (host && host->GetMode() == Host::kNativeMIDI &&
        host->GetMIDIDisplayMode() == Host::kIconDisplay) {
        return static_cast<std::uint32_t>(host->GetMIDIIconNumber());
    }
    return std::nullopt;
}

void Tessel_Driver_LCDButtonDisplayControl::Display() {
    if (!displayAction_) {
        return;
    }
    if (const auto icon = IconToShow()) {
        SendRomIcon(*icon);
        return;
    }
    std::array<char, kActionTextSize> buffer{};
    // GetDisplayText's length is capped at 63 so the view stays inside the 64-byte array. An empty
    // result shows two blank seven-character lines.
    const std::uint32_t length = displayAction_->GetDisplayText(buffer.data(), kActionTextSize);
    const std::string_view text =
        length > 0 ? std::string_view(buffer.data(), std::min(length, kActionTextSize - 1))
                   : std::string_view(kTwoBlankHiResLines);
    // Two lines unless a text or host action lays out its own count; DisplayText then clamps the
    // count to 4.
    std::uint32_t lineCount = kTwoLines;
    if (const auto* textAction =
            dynamic_cast<const Tessel_HiResButtonDisplayTextAction*>(displayAction_)) {
        lineCount = textAction->GetLineCount();
    } else if (const auto* host = HostContent()) {
        lineCount = static_cast<std::uint32_t>(host->GetLineCount());
    }
    DisplayText(text, lineCount, DisplayWidth());
}

void Tessel_Driver_LCDButtonDisplayControl::QueueScreenMessage(std::uint32_t capacity,
                                                               const ScreenMessage& build) {
    auto* constants = dynamic_cast<Tessel_Driver_Constants*>(DriverConstants());
    UnitOutput* unit = UnitOut();
    if (!constants || !unit) {
        return;
    }
    std::array<std::uint8_t, kMessageBufferSize> buffer{};
    // length is in/out: it is the room before the build and the message size after it.
    std::uint32_t length = std::min(capacity, kMessageBufferSize);
    if (build(*constants, buffer.data(), length)) {
        unit->QueueToUnit(buffer.data(), length);
    }
}

void Tessel_Driver_LCDButtonDisplayControl::SendRomIcon(std::uint32_t icon) {
    // The lambda runs synchronously inside QueueScreenMessage, so capturing by reference is enough
    // for icon and this.
    QueueScreenMessage(kIconCapacity, [&](Tessel_Driver_Constants& constants, std::uint8_t* buffer,
                                          std::uint32_t& length) {
        return constants.GetOutgoingHiResLCDButtonRomIconScreenDataMessage(group_, index_, icon,
                                                                           buffer, length);
    });
}

void Tessel_Driver_LCDButtonDisplayControl::SendLine(std::string_view line, std::uint32_t attribute,
                                                     std::uint32_t& capacity) {
    VNL_Driver_Constants* constants = DriverConstants();
    UnitOutput* unit = UnitOut();
    if (!constants || !unit) {
        return;
    }
    std::array<std::uint8_t, kMessageBufferSize> buffer{};
    // capacity is in/out: it is clamped to the array and then becomes the built message's size. A
    // caller reusing it for another line therefore passes that size as the next room.
    capacity = std::min(capacity, kMessageBufferSize);
    // attribute carries the line number in line-by-line mode and 0 for the single all-lines
    // message.
    if (constants->DisplayGroupAndTextToOutgoingMIDIMessage(group_, index_, line, buffer.data(),
                                                            capacity, attribute, true)) {
        unit->QueueToUnit(buffer.data(), capacity);
    }
}

bool Tessel_Driver_LCDButtonDisplayControl::TakesAllLinesInOneMessage() const {
    const ConnectedUnit* unit = Unit();
    // Without a unit, text goes line by line.
    return unit &&
           ((unit->StandaloneKDW() && unit->KDWVersionAtLeast122()) || unit->StandaloneKDW2());
}

void Tessel_Driver_LCDButtonDisplayControl::DisplayText(std::string_view text,
                                                        std::uint32_t lineCount,
                                                        std::uint32_t width) {
    // Clamping keeps lineCount × width within the 42-character string of the one-message path.
    lineCount = std::min(lineCount, kMaxLineCount);
    width = std::min(width, kMaxLineWidth);
    if (TakesAllLinesInOneMessage()) {
        DisplayTextInOneMessage(text, lineCount, width);
    } else {
        DisplayTextLineByLine(text, lineCount, width);
    }
}

void Tessel_Driver_LCDButtonDisplayControl::DisplayTextInOneMessage(std::string_view text,
                                                                    std::uint32_t lineCount,
                                                                    std::uint32_t width) {
    // The string starts as spaces because GetLineText neither pads nor terminates, so short lines
    // come out padded to width.
    std::string lines(kAllLinesBufferSize, ' ');
    std::size_t position = 0;
    // GetLineText does not skip the surplus of an over-long line, so that surplus starts the next
    // line. For example, width 7 and "ABCDEFGHIJ" give "ABCDEFG" and "HIJ    ". The loop stops
    // once the text is used up, and the remaining lines stay blank.
    for (std::uint32_t line = 0; line < lineCount; ++line) {
        if (!GetLineText(lines.data() + line * width, width, text, position)) {
            break;
        }
    }
    // Trimmed to exactly lineCount × width characters, for example 2 × 7 = 14.
    lines.resize(lineCount * width);
    std::uint32_t capacity = kAllLinesCapacity;
    SendLine(lines, 0, capacity);
}

void Tessel_Driver_LCDButtonDisplayControl::DisplayTextLineByLine(std::string_view text,
                                                                  std::uint32_t lineCount,
                                                                  std::uint32_t width) {
    std::size_t position = 0;
    for (std::uint32_t line = 0; line < lineCount; ++line) {
        // The clamp keeps substr from being handed a position past the end.
        const std::string_view rest = text.substr(std::min(position, text.size()));
        const std::size_t newline = rest.find('\n');
        // A newline at or before width ends the line there; otherwise the line is cut at width.
        const bool stoppedAtNewline = newline != std::string_view::npos && newline <= width;
        const std::size_t taken =
            std::min<std::size_t>(stoppedAtNewline ? newline : width, rest.size());
        std::string shown(rest.substr(0, taken));
        // Each line is padded with spaces to exactly width characters.
        shown.resize(width, ' ');
        std::uint32_t capacity = kLineCapacity;
        SendLine(shown, line, capacity);
        // After a newline, the next line starts just past it. A cut line skips its surplus up to
        // and past its newline, or to the end when there is none. For example, width 7 and
        // "ABCDEFGHIJ\nKL" give "ABCDEFG" and then "KL     ".
        if (stoppedAtNewline) {
            position += taken + 1;
        } else if (line + 1 < lineCount) {
            // An over-long line is cut: the next line starts after its newline.
            position += newline == std::string_view::npos ? rest.size() : newline + 1;
        }
    }
}

bool Tessel_Driver_LCDButtonDisplayControl::GetLineText(char* destination, std::uint32_t width,
                                                        std::string_view text,
                                                        std::size_t& position) {
    // Copying stops at width, at a newline, or at the end. A newline right after a full-width line
    // is still consumed, so "ABCDEFG\nHI" at width 7 leaves position at 8.
    std::uint32_t copied = 0;
    while (position < text.size() && copied < width && text[position] != '\n') {
        destination[copied++] = text[position++];
    }
    if (position < text.size() && text[position] == '\n') {
        ++position;
    }
    // True while text remains. For example, "AB\n" returns false, because the newline is consumed
    // and nothing follows.
    return position < text.size();
}

void Tessel_Driver_LCDButtonDisplayControl::ClearDisplay() {
    // First sends a screen definition for the two-line text layout, then two blank lines of seven
    // characters.
    QueueScreenMessage(kClearCapacity, [&](Tessel_Driver_Constants& constants, std::uint8_t* buffer,
                                           std::uint32_t& length) {
        return constants.GetOutgoingHiResLCDButtonTextScreenDefMessage(group_, index_, kTwoLines,
                                                                       buffer, length);
    });
    // One capacity is shared by both lines: after the first send it holds that message's size,
    // which becomes the room for the second.
    std::uint32_t capacity = kClearCapacity;
    for (std::uint32_t line = 0; line < kTwoLines; ++line) {
        SendLine(kBlankHiResLine, line, capacity);
    }
}
