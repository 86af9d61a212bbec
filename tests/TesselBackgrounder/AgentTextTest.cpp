/*
 * Checks three text helpers against fixed cases. LeadingInteger reads an optionally signed integer
 * after leading whitespace and ignores what follows. Text with no digits to start it reads as 0,
 * while the two values past the 32-bit range give nullopt. ToInt32 truncates a double toward zero
 * and rejects values out of range and NaN. CutToUtf8Boundary shortens text to a byte count without
 * splitting a multi-byte character.
 */
#include "TesselBackgrounder/AgentText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AgentTextTest, ReadsLeadingIntegersWithinRange) {
    // Both ends of the 32-bit range parse. One past the top, and a twenty-digit number, give
    // nullopt instead of wrapping.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"42", 42},
        {" \t-17abc", -17},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(agent_text::LeadingInteger(text), value) << text;
}

TEST(AgentTextTest, ConvertsNumbersThatFit) {
    // -3.9 becomes -3: the fraction is cut toward zero, not rounded down.
    EXPECT_EQ(agent_text::ToInt32(-3.9), -3);
    EXPECT_EQ(agent_text::ToInt32(3e9), std::nullopt);
    EXPECT_EQ(agent_text::ToInt32(NAN), std::nullopt);
}

TEST(AgentTextTest, CutsTextsAtACharacterBoundary) {
    EXPECT_EQ(agent_text::CutToUtf8Boundary("abc", 3), "abc");
    EXPECT_EQ(agent_text::CutToUtf8Boundary("abcd", 3), "abc");
    // "é" is two bytes: cutting after its first byte drops it whole.
    EXPECT_EQ(agent_text::CutToUtf8Boundary("ab\xC3\xA9", 3), "ab");
    // A character of three bytes cut after its first byte is dropped whole, leaving only the
    // one-byte "a".
    EXPECT_EQ(agent_text::CutToUtf8Boundary("a\xE2\x82\xAC", 3), "a");
}

}  // namespace
