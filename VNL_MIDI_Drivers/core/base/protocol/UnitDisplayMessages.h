#pragma once
// Builders and readers of the display messages of the product's units. Text
// passed in is 7-bit ASCII already. Every builder takes the buffer's capacity in
// `length` and gives the message length back, 0 when nothing was built.

#include <cstdint>
#include <string>
#include <string_view>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/base/protocol/DisplayMessageInfo.h"

// A text line from a template with a position (F1 or F2), a count (F3) and the
// characters (F4). The text is padded with blanks to fieldWidth. When the
// capacity is short the padding is left out, then the text is cut.
bool BuildDisplayLineMessage(const DisplayMessageInfo& row, std::uint8_t positionByte,
                             std::string_view text, std::uint32_t fieldWidth, std::uint8_t* buffer,
                             std::uint32_t& length);

// An LCD button's text from a template with the button (F1 or F8), the attribute
// (F2 or F5) and the characters (F3), cut to the capacity.
bool BuildLCDButtonMessage(const DisplayMessageInfo& row, std::uint8_t button,
                           std::uint8_t attribute, std::string_view text, std::uint8_t* buffer,
                           std::uint32_t& length);

// The whole LED timecode: "hh:mm:ss:ff" shows its eight digits; the ten cells
// of an emulated surface's timecode (a character and its dot each, 20
// characters) show cells 1 to 8, as digit messages at offsets 1 to 8 do; any
// other text shows eight zeros.
bool BuildTimecodeMessage(std::string_view text, std::uint8_t* buffer, std::uint32_t& length);

// One timecode digit at offset 1 to 8 (from the left) showing the text's first
// character.
bool BuildTimecodeDigitMessage(std::string_view text, std::uint32_t offset, std::uint8_t* buffer,
                               std::uint32_t& length);

// Reads the text of a host's display message for a display into the display's
// text: the characters replace the text from their offset to the end.
bool ReadDisplayText(const DisplayMessageInfo& row, vnl::common::DisplayGroup displayGroup,
                     std::uint32_t display, const std::uint8_t* message, std::uint32_t length,
                     std::string& text);
