/*
 * Turns each whole message the driver sends the unit into a short English phrase. The constructor
 * builds lookup tables once by running the driver's own message builder, `constants_`, over every
 * control and timecode digit of the application's layout and storing the bytes it produces.
 * `describe` then tries those tables in a fixed order and falls back to asking `constants_` to
 * parse display text and trackball messages. A timecode digit is chosen by one message and drawn
 * by the next, so `chosenTimecodeDigit_` carries state between calls and the words for a drawing
 * message depend on the choice message seen before it.
 */
#include "tools/unit_simulator/UnitOutputWords.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "VNL_MIDI_Drivers/core/base/protocol/UnitMessageTables.h"
#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"
#include "app/model/TesselLayoutTables.h"

namespace vnl::tools {
namespace {

using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;

// Room for the longest message the builder is asked to produce, and the length of the scratch text
// handed to the display parser.
constexpr std::uint32_t kBufferSize = 64;
constexpr std::int32_t kOn = 1;
constexpr std::int32_t kOff = 0;
// A second value that is not off: a light's message does not change with it,
// a value's does.
constexpr std::int32_t kOtherValue = 2;
constexpr std::uint32_t kTimecodeDigits = 8;
// Marks the part of a display's text a message leaves as it was; the unit's
// characters are 7-bit.
constexpr char kUntouched = '\x80';
constexpr char kFirstPrintable = 0x20;
constexpr char kDelete = 0x7F;

// The trackball section also takes lamp messages for trackballs it does not have.
std::string trackballName(std::uint32_t trackball) {
    const std::string name =
        vnl::app::tessel::controlName(vnl::common::Index(ControlGroup::Trackballs), trackball);
    // Trackball numbers outside the layout get a 1-based fallback name, so trackball 3 becomes
    // "trackball 4".
    return name.empty() ? "trackball " + std::to_string(trackball + 1) : name;
}

std::string displayName(DisplayGroup group, std::uint32_t display) {
    const auto table = vnl::app::tessel::displayTable(vnl::common::Index(group));
    // An out-of-range display gets an empty name instead of an out-of-bounds read.
    return display < table.size() ? table[display].name : std::string();
}

// Control characters and DEL become '?', so "A\x01" prints as "A?" in quotes, and no byte can
// break the printed line. Where `char` is signed, bytes of 0x80 and above also fall below 0x20 and
// print as '?'.
std::string quoted(std::string_view text) {
    std::string shown = "\"";
    for (char c : text) {
        shown += (c >= kFirstPrintable && c != kDelete) ? c : '?';
    }
    return shown + "\"";
}

template <std::size_t N>
std::vector<std::uint8_t> asVector(const std::array<std::uint8_t, N>& bytes) {
    // Copies the fixed command arrays into vectors so they can serve as keys of `fixed_`, whose
    // keys are vectors.
    return {bytes.begin(), bytes.end()};
}

}  // namespace

UnitOutputWords::UnitOutputWords() {
    learnControls();
    learnTimecodeDigits();
    // `emplace` never overwrites, so if a control's light message equals one of these commands,
    // the name learnt first in `learnControls` keeps it.
    fixed_.emplace(asVector(Kestrel_IDReq_Command), "identity request");
    fixed_.emplace(asVector(Kestrel_SpecialMode1_Command), "host-mode command");
    fixed_.emplace(asVector(Kestrel_ShuttleReq_Command),
                   "shuttle position request (the driver checks the connection)");
    // Digits first: where characters share a pattern, the timecode shows a digit.
    for (char c : std::string_view("0123456789 -")) {
        timecodeCharacters_.emplace(LEDPatternForCharacter(static_cast<std::uint8_t>(c)), c);
    }
    // This runs after the digit loop and `emplace` keeps the first entry for a key, so a pattern
    // shared with a letter still maps to the digit. The range runs from space through underscore.
    for (int c = kFirstPrintable; c <= 0x5F; ++c) {
        timecodeCharacters_.emplace(LEDPatternForCharacter(static_cast<std::uint8_t>(c)),
                                    static_cast<char>(c));
    }
}

// Every control of the application's layout whose state the driver shows on
// the unit: a light's messages for on and off, or a value's message.
void UnitOutputWords::learnControls() {
    std::array<std::uint8_t, kBufferSize> buffer{};
    // Returns an empty vector when the builder does not show this control with this value, and the
    // caller skips controls like that.
    auto build = [&](std::uint32_t group, std::uint32_t control, std::int32_t value) {
        std::uint32_t length = kBufferSize;
        const bool shown = constants_.ControlAndGroupToOutgoingMIDIMessage(
            group, control, value, buffer.data(), length, false);
        return shown ? std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + length)
                     : std::vector<std::uint8_t>();
    };
    for (std::uint32_t group = 0; group < vnl::common::kControlGroupCount; ++group) {
        const auto table = vnl::app::tessel::controlTable(group);
        for (std::uint32_t control = 0; control < table.size(); ++control) {
            const auto on = build(group, control, kOn);
            if (on.empty()) {
                continue;
            }
            const auto other = build(group, control, kOtherValue);
            const std::string& name = table[control].name;
            // Equal messages for values 1 and 2 mean the value is not carried in the bytes, so the
            // control is a light with one fixed message each for on and off.
            if (on == other) {
                fixed_.emplace(on, name + " light on");
                fixed_.emplace(build(group, control, kOff), name + " light off");
                continue;
            }
            // Otherwise the first byte where the two messages differ is where the value sits. For
            // example, on B0 07 01 and B0 07 02 give `valueAt` 2.
            const auto differs = std::mismatch(on.begin(), on.end(), other.begin(), other.end());
            values_.push_back({on, static_cast<std::size_t>(differs.first - on.begin()), name});
        }
    }
}

// A digit of the timecode goes out as two messages: the first chooses the
// digit, the second draws it.
void UnitOutputWords::learnTimecodeDigits() {
    std::array<std::uint8_t, kBufferSize> buffer{};
    for (std::uint32_t digit = 1; digit <= kTimecodeDigits; ++digit) {
        std::uint32_t length = kBufferSize;
        // Builds the text "0" for one digit of the timecode display. The two messages arrive back
        // to back in `buffer`, and this code treats them as the two equal halves.
        if (!constants_.DisplayGroupAndTextToOutgoingMIDIMessage(
                vnl::common::Index(DisplayGroup::Timecode), 0, "0", buffer.data(), digit, length,
                0, false) ||
            length < 2) {
            continue;
        }
        // The first half is the message that chooses the digit. The second half, minus its last
        // byte (the segment pattern), is the prefix that every drawing message shares. A length of
        // 2 leaves that prefix empty, which `timecodeWords` treats as unknown.
        const std::uint32_t half = length / 2;
        timecodeDigitChoices_.emplace(
            std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + half), digit);
        // Each pass overwrites the prefix, so the last digit built sets it.
        timecodeDigitDrawing_.assign(buffer.begin() + half, buffer.begin() + length - 1);
    }
}

std::string UnitOutputWords::describe(const std::uint8_t* bytes, std::uint32_t length) {
    const std::vector<std::uint8_t> message(bytes, bytes + length);
    // Exact matches come first. A light's message is otherwise never tested against the looser
    // value and display parsers.
    if (const auto found = fixed_.find(message); found != fixed_.end()) {
        return found->second;
    }
    if (auto words = valueWords(message)) {
        return *words;
    }
    if (auto words = timecodeWords(message)) {
        return *words;
    }
    if (auto words = displayWords(bytes, length)) {
        return *words;
    }
    if (auto words = trackballWords(bytes, length)) {
        return *words;
    }
    return "unknown message";
}

std::optional<std::string> UnitOutputWords::valueWords(
    const std::vector<std::uint8_t>& message) const {
    for (const ValueMessage& known : values_) {
        if (known.message.size() != message.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < message.size() && same; ++i) {
            // Every byte must match except the one at `valueAt`. A known B0 07 01 therefore
            // matches B0 07 40 and reads as "set to 64".
            same = i == known.valueAt || message[i] == known.message[i];
        }
        if (same) {
            return known.name + " set to " + std::to_string(message[known.valueAt]);
        }
    }
    return std::nullopt;
}

std::optional<std::string> UnitOutputWords::timecodeWords(
    const std::vector<std::uint8_t>& message) {
    const std::string name = displayName(DisplayGroup::Timecode, 0);
    auto character = [this](std::uint8_t pattern) {
        const auto found = timecodeCharacters_.find(pattern);
        return found != timecodeCharacters_.end() ? found->second : '?';
    };
    if (const auto choice = timecodeDigitChoices_.find(message);
        choice != timecodeDigitChoices_.end()) {
        // Remembered for the drawing message that follows. The value persists across calls until
        // another choice message arrives.
        chosenTimecodeDigit_ = choice->second;
        return name + " digit " + std::to_string(choice->second) + " chosen";
    }
    if (!timecodeDigitDrawing_.empty() && message.size() == timecodeDigitDrawing_.size() + 1 &&
        std::equal(timecodeDigitDrawing_.begin(), timecodeDigitDrawing_.end(), message.begin())) {
        const std::string digit =
            chosenTimecodeDigit_ ? std::to_string(*chosenTimecodeDigit_) : std::string("?");
        return name + " digit " + digit + " shows " +
               quoted(std::string(1, character(message.back())));
    }
    const std::size_t header = timecodeSysexHeader.size();
    // One message that carries all eight digits at once: the header, eight pattern bytes, then one
    // final byte.
    if (message.size() == header + kTimecodeDigits + 1 &&
        std::equal(timecodeSysexHeader.begin(), timecodeSysexHeader.end(), message.begin())) {
        // The unit takes the digits right to left.
        std::string shown;
        for (std::size_t digit = 0; digit < kTimecodeDigits; ++digit) {
            if (digit == 2 || digit == 4 || digit == 6) {
                shown += ':';
            }
            // The first character printed comes from the last pattern byte, `message[header + 7]`.
            // Colons split the eight characters as ab:cd:ef:gh.
            shown += character(message[header + kTimecodeDigits - 1 - digit]);
        }
        return name + " shows " + quoted(shown);
    }
    return std::nullopt;
}

std::optional<std::string> UnitOutputWords::displayWords(const std::uint8_t* bytes,
                                                         std::uint32_t length) {
    const auto group = DisplayGroup::MainLCD;
    const auto displays = vnl::app::tessel::displayTable(vnl::common::Index(group));
    for (std::uint32_t display = 0; display < displays.size(); ++display) {
        // The characters replace the text from their place on: what stays
        // marked lies before them.
        std::string text(kBufferSize, kUntouched);
        // Each display of the main LCD is tried in turn, and the first whose parser accepts the
        // bytes names the message.
        if (!constants_.GetTextForDisplayFromMIDIMessage(vnl::common::Index(group), display, bytes,
                                                         length, text)) {
            continue;
        }
        // If the parser wrote nothing, `find_first_not_of` returns npos and the minimum clamps it
        // to 64, which leaves `characters` empty. For example, ten marks and then "Hi  " give
        // "from character 11 shows "Hi"".
        const std::size_t from = std::min(text.find_first_not_of(kUntouched), text.size());
        std::string characters = text.substr(from);
        // Removes trailing spaces. An all-space text gives npos + 1, which is 0, so the whole
        // string is erased and the message reads as "cleared".
        characters.erase(characters.find_last_not_of(' ') + 1);
        std::string words = displayName(group, display);
        if (from > 0) {
            words += " from character " + std::to_string(from + 1);
        }
        if (characters.empty()) {
            return words + (from > 0 ? " cleared to its end" : " cleared");
        }
        return words + " shows " + quoted(characters);
    }
    return std::nullopt;
}

std::optional<std::string> UnitOutputWords::trackballWords(const std::uint8_t* bytes,
                                                           std::uint32_t length) {
    std::uint32_t colourBit = 0;
    std::uint32_t trackball = 0;
    bool lit = false;
    // The colour form is tried before the brightness form. The light number is printed as the
    // parser gives it, unlike the trackball number, which `trackballName` shifts to 1-based.
    if (constants_.TrackballColorMessageToColorAndTrackball(bytes, length, colourBit, lit,
                                                            trackball)) {
        return trackballName(trackball) + " colour light " +
               std::to_string(colourBit) + (lit ? " on" : " off");
    }
    std::uint32_t brightness = 0;
    if (constants_.TrackballBrightnessMessageToBrightnessAndTrackball(bytes, length, brightness,
                                                                     trackball)) {
        return trackballName(trackball) + " brightness " +
               std::to_string(brightness);
    }
    return std::nullopt;
}

}  // namespace vnl::tools
