/*
 * Turns text into the units' display messages by walking a row's byte template and putting the
 * position, count, button, attribute and characters in place of its placeholder bytes. It also
 * reads a host's display message back against the same template. Each builder collects bytes in a
 * vector and uses RoomForText so that the template bytes after the text, up to F7, still fit the
 * capacity passed in `length`. It then hands the result to CopyMessageToBuffer through Deliver.
 * Timecode messages need no template: they are a fixed header plus eight segment bytes from
 * LEDPatternForCharacter, or a pair of channel-16 controller messages for one digit.
 */
#include "VNL_MIDI_Drivers/core/base/protocol/UnitDisplayMessages.h"

#include <algorithm>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/protocol/DeviceMessage.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/UnitMessageTables.h"

namespace {

constexpr std::uint8_t kBlank = 0x20;
constexpr std::size_t kTimecodeTextLength = 11;
constexpr std::size_t kTimecodeCellTextLength = 20;
constexpr std::size_t kTimecodeDigits = 8;
constexpr std::uint8_t kTimecodeZero = 0x7D;

// Template bytes from `at` up to and including F7: what must still fit after the
// characters.
std::uint32_t TailLength(const DisplayMessageInfo& row, std::size_t at) {
    // Counts up to and including the first F7, or to the template's end when there is none; for
    // the template F0 MFR unit 43 F1 F3 F4 F7 with `at` 7 the tail is 1.
    std::uint32_t tail = 0;
    for (std::size_t i = at; i < row.messageTemplate.size(); ++i) {
        ++tail;
        if (row.messageTemplate[i] == kSysExEnd) {
            break;
        }
    }
    return tail;
}

// Room left for characters at template index `at`, or -1 when the rest of the
// message does not fit even without them.
std::int64_t RoomForText(const DisplayMessageInfo& row, std::size_t at, std::size_t written,
                         std::uint32_t capacity) {
    // Signed, so a shortfall comes out negative. The placeholder at `at` emits nothing, so the
    // tail starts after it: capacity 64, six bytes written and a one-byte tail leave room for 57
    // characters.
    return static_cast<std::int64_t>(capacity) - static_cast<std::int64_t>(written) -
           TailLength(row, at + 1);
}

bool Deliver(const std::vector<std::uint8_t>& message, std::uint8_t* buffer,
             std::uint32_t& length) {
    return CopyMessageToBuffer(message.data(), static_cast<std::uint32_t>(message.size()), buffer,
                               length);
}

// Writes the characters and their padding into the line at the count byte.
bool AppendLineText(std::vector<std::uint8_t>& out, std::size_t countAt, std::string_view text,
                    std::uint32_t fieldWidth, std::int64_t room) {
    // Negative room means not even F7 fits; the caller then fails with length 0.
    if (room < 0) {
        return false;
    }
    const auto roomChars = static_cast<std::size_t>(room);
    // Text is first cut to the field, then the padding is dropped whole before any character is:
    // "ABC" in a field of 8 with room 10 writes ABC and five blanks (count 8), with room 5 only
    // ABC (count 3), and with room 2 just AB (count 2).
    const std::size_t n = std::min<std::size_t>(text.size(), fieldWidth);
    const std::size_t blanks = fieldWidth - n;
    const std::size_t shown = std::min(n, roomChars);
    const std::size_t padding = (n + blanks <= roomChars) ? blanks : 0;
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(shown));
    out.insert(out.end(), padding, kBlank);
    // The count byte reserved at F3 gets the number of bytes actually written.
    if (countAt < out.size()) {
        out[countAt] = SevenBitData(static_cast<std::uint32_t>(shown + padding));
    }
    return true;
}

// The characters of a host's display message from `at`: at most `count`, and none
// past the end of the message or its closing F7.
std::string MessageCharacters(const std::uint8_t* message, std::uint32_t length, std::size_t at,
                              std::size_t count) {
    std::string characters;
    // Any byte of 80 hex or above, such as F7, ends the characters, as do `count` and `length`.
    for (std::size_t i = at; i < length && characters.size() < count && message[i] < 0x80; ++i) {
        characters.push_back(static_cast<char>(message[i]));
    }
    return characters;
}

}  // namespace

bool BuildDisplayLineMessage(const DisplayMessageInfo& row, std::uint8_t positionByte,
                             std::string_view text, std::uint32_t fieldWidth, std::uint8_t* buffer,
                             std::uint32_t& length) {
    std::vector<std::uint8_t> out;
    // Starts past the template so that no count byte is set before F3 is met.
    std::size_t countAt = row.messageTemplate.size();
    for (std::size_t i = 0; i < row.messageTemplate.size(); ++i) {
        const std::uint8_t byte = row.messageTemplate[i];
        if (byte == 0xF1 || byte == 0xF2) {
            out.push_back(SevenBitData(positionByte));
        } else if (byte == 0xF3) {
            countAt = out.size();
            // Holds the count's place until AppendLineText knows how many bytes it wrote.
            out.push_back(0);
        } else if (byte == 0xF4) {
            if (!AppendLineText(out, countAt, text, fieldWidth,
                                RoomForText(row, i, out.size(), length))) {
                length = 0;
                return false;
            }
        } else {
            out.push_back(byte);
            // Stopping after F7 keeps whatever follows F7 in the template out of the message.
            if (byte == kSysExEnd) {
                break;
            }
        }
    }
    return Deliver(out, buffer, length);
}

bool BuildLCDButtonMessage(const DisplayMessageInfo& row, std::uint8_t button,
                           std::uint8_t attribute, std::string_view text, std::uint8_t* buffer,
                           std::uint32_t& length) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < row.messageTemplate.size(); ++i) {
        const std::uint8_t byte = row.messageTemplate[i];
        // For the KDW template F0 MFR strip 04 F1 03 F2 F3 F7 this gives the button after 04, the
        // attribute after 03, then the characters and F7; the TesselKy template takes the button
        // at F8 and the attribute at F5.
        if (byte == 0xF1 || byte == 0xF8) {
            out.push_back(SevenBitData(button));
        } else if (byte == 0xF2 || byte == 0xF5) {
            out.push_back(SevenBitData(attribute));
        } else if (byte == 0xF3) {
            // There is no count byte and no padding here; the text is only cut to the room left
            // before F7.
            const std::int64_t room = RoomForText(row, i, out.size(), length);
            if (room < 0) {
                length = 0;
                return false;
            }
            const std::size_t shown = std::min(text.size(), static_cast<std::size_t>(room));
            out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(shown));
        } else {
            out.push_back(byte);
            if (byte == kSysExEnd) {
                break;
            }
        }
    }
    return Deliver(out, buffer, length);
}

bool BuildTimecodeMessage(std::string_view text, std::uint8_t* buffer, std::uint32_t& length) {
    // The message is always the header, eight segment bytes and F7, so unrecognised text still
    // gives a full message of kTimecodeZero.
    std::vector<std::uint8_t> out(timecodeSysexHeader.begin(), timecodeSysexHeader.end());
    std::array<std::uint8_t, 8> segments{};
    segments.fill(kTimecodeZero);
    if (text.size() == kTimecodeTextLength) {
        // Digits are the characters between the separators at 2, 5 and 8; the unit
        // takes them right to left.
        std::size_t digit = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i == 2 || i == 5 || i == 8) {
                continue;
            }
            // The first digit goes to the last segment byte: for "01:23:45:67" the '0' lands in
            // segments[7] and the '7' in segments[0].
            segments[segments.size() - 1 - digit++] =
                LEDPatternForCharacter(static_cast<std::uint8_t>(text[i]));
        }
    } else if (text.size() == kTimecodeCellTextLength) {
        // Cell k's character sits at text[2k]; cells 0 and 9 are left out, cell 1 (text[2]) goes
        // to segments[7] and cell 8 (text[16]) to segments[0].
        for (std::size_t cell = 1; cell <= kTimecodeDigits; ++cell) {
            segments[kTimecodeDigits - cell] =
                LEDPatternForCharacter(static_cast<std::uint8_t>(text[2 * cell]));
        }
    }
    out.insert(out.end(), segments.begin(), segments.end());
    out.push_back(kSysExEnd);
    return Deliver(out, buffer, length);
}

bool BuildTimecodeDigitMessage(std::string_view text, std::uint32_t offset, std::uint8_t* buffer,
                               std::uint32_t& length) {
    if (offset == 0 || offset > 8) {
        length = 0;
        return true;  // nothing to show at that place
    }
    if (text.empty()) {
        length = 0;
        return false;
    }
    // Controller 67 selects the place, counted from the right as 8 - offset (offset 1 gives 7,
    // offset 8 gives 0), and controller 68 carries its segment pattern.
    const DeviceMessage message{
        0xBF, 0x67, static_cast<std::uint8_t>(8 - offset),
        0xBF, 0x68, LEDPatternForCharacter(static_cast<std::uint8_t>(text[0]))};
    return CopyMessageToBuffer(message, buffer, length);
}

bool ReadDisplayText(const DisplayMessageInfo& row, vnl::common::DisplayGroup displayGroup,
                     std::uint32_t display, const std::uint8_t* message, std::uint32_t length,
                     std::string& text) {
    if (length < 8 || !row.HasTemplate()) {
        return false;
    }
    const bool mainLCD = displayGroup == vnl::common::DisplayGroup::MainLCD;
    std::uint32_t offset = 0;
    std::uint32_t count = 0;
    // A message shorter than the template ends the comparison before F4 is reached, which gives
    // false.
    const std::size_t compared = std::min<std::size_t>(row.messageTemplate.size(), length);
    for (std::size_t i = 0; i < compared; ++i) {
        const std::uint8_t expected = row.messageTemplate[i];
        const std::uint8_t byte = message[i];
        // Equal bytes pass, so fixed bytes must match exactly; a differing fixed byte falls to the
        // default case and rejects the message.
        if (expected == byte) {
            continue;
        }
        switch (expected) {
            case 0xF1:
                // Only main LCD displays 0 and 1 carry their position at F1; in every other case
                // the offset stays 0.
                if (mainLCD && display <= 1) {
                    // The unit's second 40-character line starts at 64; 40 to 63 lie
                    // in between and count as its start.
                    const std::uint32_t position = (byte >= 40 && byte <= 63) ? 64 : byte;
                    // Display 1 (position 64, width 40) takes byte 70 as offset 6 and byte 50 as
                    // offset 0, and rejects byte 10.
                    if (position < row.position || position >= row.position + row.width) {
                        return false;
                    }
                    offset = position - row.position;
                }
                break;
            case 0xF2:
                if (mainLCD) {
                    // Bits 5 and 6 give the display less two and bits 0 to 4 the offset: byte 45
                    // hex means display 4, offset 5.
                    if (((byte >> 5) & 0x03) + 2u != display) {
                        return false;
                    }
                    offset = byte & 0x1F;
                }
                break;
            case 0xF3:
                count = byte;
                break;
            case 0xF4: {
                if (offset >= row.width) {
                    return false;
                }
                count = std::min(count, row.width - offset);
                // Short text is padded with blanks first, so "AB" at offset 5 with "XY" becomes
                // "AB   XY"; any old text past the new characters is dropped.
                if (text.size() < offset) {
                    text.resize(offset, ' ');
                }
                text.replace(offset, std::string::npos,
                             MessageCharacters(message, length, i, count));
                return true;
            }
            case 0xF5:
            case 0xF8:
            case 0xF9:
            case 0xFA:
            case 0xFB:
                break;
            default:
                return false;
        }
    }
    return false;
}
