#pragma once
// Text of the property-list scalar elements (<integer>, <real>, <data>,
// <date>) read the way other plist readers read it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vnl::plist::scalars {

inline bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAllSpace(std::string_view text);
std::string_view trimmed(std::string_view text);

// Offending text for an error reason, cut short so that a huge bad value does
// not make a huge message; quoted() also puts it in double quotes.
std::string shortened(std::string_view text);
std::string quoted(std::string_view text);

// Decimal or 0x hexadecimal, with an optional sign, as CoreFoundation reads it.
enum class IntegerStatus { Ok, Bad, OutOfRange };
IntegerStatus parseInteger(std::string_view text, std::int64_t& out);

// Decimal reals, "nan", "inf"/"infinity" with an optional sign (Python writes
// "inf" and "nan", CoreFoundation "+infinity"); out of range gives infinity or zero.
bool parseReal(std::string_view text, double& out);

// Base64 with whitespace anywhere; padding optional, but when present it must
// complete the last group and nothing but whitespace may follow it. `out` is
// allocated once at the decoded size.
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out);

// "YYYY-MM-DDTHH:MM:SSZ" to seconds since 2001-01-01T00:00:00Z.
bool parseDate(std::string_view text, double& out);

}  // namespace vnl::plist::scalars
