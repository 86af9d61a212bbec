#pragma once
// Text helpers for the model's descriptions and display texts. Lengths are
// counted in UTF-16 units, as the hardware displays and the editors count
// them; a cut never splits a character or a surrogate pair.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace vnl::app {

std::size_t utf16Length(std::string_view text);

// The longest start of `text` that fits in `units` UTF-16 units.
std::string cutToUtf16(std::string_view text, std::size_t units);

// `text` cut to `units`, or padded with blanks up to it.
std::string padOrCutToUtf16(std::string_view text, std::size_t units);

// UTF-8 to code points and back; a byte that is not valid UTF-8 stands for
// the code point of the same value.
std::u32string toCodePoints(std::string_view text);
std::string fromCodePoints(std::u32string_view text);

// Two lowercase hexadecimal digits ("%.2x").
std::string hex2(std::uint8_t byte);

// Fills a description format of the layout service's tables: "%@" takes the
// next text, "%.0f" the next number without decimals, "%%" is a percent sign.
// Placeholders without an argument are left empty.
using FormatArgument = std::variant<std::string_view, double>;
std::string fillFormat(std::string_view format, std::initializer_list<FormatArgument> arguments);

}  // namespace vnl::app
