/*
 * Reads and writes bytes as hex text. Parsing pairs digits into bytes across optional separators
 * and rejects anything else; formatting writes uppercase pairs separated by single spaces.
 */
#include "tools/unit_simulator/HexBytes.h"

#include <cstdio>

namespace vnl::tools {
namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // high holds the first digit of a pair, or -1 between pairs. A separator or the end of text
    // with a pending digit rejects the input, so "F 0" fails while "F0 7D" gives two bytes.
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            if (high >= 0) {
                return std::nullopt;  // a lone digit before a separator
            }
            continue;
        }
        const int value = digitValue(c);
        if (value < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

std::string formatHexBytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char piece[4];
    for (auto b : bytes) {
        std::snprintf(piece, sizeof piece, text.empty() ? "%02X" : " %02X", b);
        text += piece;
    }
    return text;
}

}  // namespace vnl::tools
