/*
 * Checks the value model's typed accessors, Dict's keyed lookups and ordering, and the
 * four-character-code conversions, mostly through tables of inputs and expected results run under
 * SCOPED_TRACE. An accessor gives std::nullopt or nullptr when a value is of the wrong kind or
 * does not fit, never a wrapped number. Large dictionaries must behave like small ones after
 * inserts, replacements, erasures and copies.
 */
#include "platform/plist/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vnl::plist {
namespace {

// The expected result of each accessor for one value; std::nullopt means the accessor must refuse.
struct NumberCase {
    const char* name;
    Value value;
    std::optional<std::int64_t> int64;
    std::optional<std::int32_t> int32;
    std::optional<std::uint32_t> uint32;
    std::optional<bool> boolean;
};

// Traced from the table: 2147483648 fits int64 and uint32 but not int32, and -1 fails only uint32.
// -2.75 truncates toward zero to -2. 1e19 is above int64 max (about 9.22e18), so every integer
// accessor refuses. The nonzero numbers shown, NaN included, read as boolean true, while the
// string "1" reads as nothing.
TEST(PlistValue, TypedNumberAccessorsNeverWrap) {
    const NumberCase cases[] = {
        {"true", Value(true), 1, 1, 1u, true},
        {"false", Value(false), 0, 0, 0u, false},
        {"int32 max", Value(std::int64_t{2147483647}), 2147483647, 2147483647, 2147483647u, true},
        {"past int32", Value(std::int64_t{2147483648}), 2147483648, std::nullopt, 2147483648u,
         true},
        {"negative", Value(std::int64_t{-1}), -1, -1, std::nullopt, true},
        {"past uint32", Value(std::int64_t{4294967296}), 4294967296, std::nullopt, std::nullopt,
         true},
        {"real truncates", Value(-2.75), -2, -2, std::nullopt, true},
        {"real too big", Value(1e19), std::nullopt, std::nullopt, std::nullopt, true},
        {"nan", Value(std::numeric_limits<double>::quiet_NaN()), std::nullopt, std::nullopt,
         std::nullopt, true},
        {"string", Value("1"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.int64(), c.int64);
        EXPECT_EQ(c.value.int32(), c.int32);
        EXPECT_EQ(c.value.uint32(), c.uint32);
        EXPECT_EQ(c.value.boolean(), c.boolean);
    }
}

TEST(PlistValue, DictLookupsByKind) {
    Dict d;
    d.set("n", Value(std::int64_t{5}));
    d.set("s", Value("text"));
    // Setting an existing key replaces its value in place, so the size stays 2 and "n" keeps first
    // position.
    d.set("n", Value(true));  // replaces in place
    EXPECT_EQ(d.size(), 2u);
    EXPECT_EQ(d.begin()->first, "n");
    // A typed lookup converts as the value's accessor does: true reads as int32 1, and a kind
    // mismatch gives nullptr or std::nullopt.
    EXPECT_EQ(d.int32("n"), 1);
    EXPECT_EQ(d.string("n"), nullptr);
    ASSERT_NE(d.string("s"), nullptr);
    EXPECT_EQ(*d.string("s"), "text");
    EXPECT_EQ(d.int32("s"), std::nullopt);
    EXPECT_EQ(d.int32("missing"), std::nullopt);
    EXPECT_EQ(d.dict("s"), nullptr);
}

TEST(PlistFourCC, ConvertsBothWays) {
    struct Case {
        std::string text;
        std::uint32_t code;
    };
    const Case fromString[] = {
        {"Tesl", 0x5465736C},
        {"????", kUnknownFourCC},
        {"Tes", kUnknownFourCC},
        {"Tesla", kUnknownFourCC},
        {"", kUnknownFourCC},
        {std::string("Te\0l", 4), kUnknownFourCC},
        {"\xC3\xA9t\xC3\xA9s", 0xE974E973},  // "étés": Latin-1 bytes
        {"\xE2\x82\xAC"
         "abc",
         kUnknownFourCC},  // outside Latin-1
    };
    for (const auto& c : fromString) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fourCCFromString(c.text), c.code);
    }
    const Case toString[] = {
        {"Tesl", 0x5465736C}, {"????", 0},
        {"ab c", 0x61620063},  // a zero byte never reaches the text
        {"a?bc", 0x61016263}, {"\xC3\xA9t\xC3\xA9s", 0xE974E973},
    };
    for (const auto& c : toString) {
        SCOPED_TRACE(c.text);
        std::string text = fourCCToString(c.code);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.find('\0'), std::string::npos);
    }
    // 0x54657300 | 'x' sets the last byte to 0x78; going through text and back must give that code
    // unchanged.
    EXPECT_EQ(fourCCFromString(fourCCToString(0x54657300 | 'x')), 0x54657378u);
}

}  // namespace
}  // namespace vnl::plist

namespace vnl::plist {
namespace {

// Large dictionaries switch to a hash index; lookups, replacement, erasure and
// order must behave exactly as for small ones.
TEST(DictIndex, LargeDictionaryKeepsOrderAndLookups) {
    Dict d;
    for (int i = 0; i < 1000; ++i)
        d.set("k" + std::to_string(i), Value(std::int64_t{i}));
    d.set("k500", Value("replaced"));
    // erase reports whether the key was there, so a second erase of the same key gives false.
    EXPECT_TRUE(d.erase("k3"));
    EXPECT_FALSE(d.erase("k3"));
    for (int i = 0; i < 30; ++i)
        d.erase("k" + std::to_string(100 + i));
    // One erase of k3 plus 30 erases of k100 to k129, out of 1000 keys.
    EXPECT_EQ(d.size(), 1000u - 31u);
    EXPECT_EQ(*d.string("k500"), "replaced");
    EXPECT_EQ(d.int64("k999"), 999);
    EXPECT_EQ(d.find("k3"), nullptr);
    EXPECT_EQ(d.find("k105"), nullptr);
    EXPECT_EQ(d.begin()->first, "k0");
    // Erasure closes the gap while keeping insertion order, so after k0, k1 and k2 the fourth
    // entry is k4.
    EXPECT_EQ((d.begin() + 3)->first, "k4");

    // The copy is independent: a key added to it does not appear in d, and lookups still work in
    // both.
    Dict copy = d;
    copy.set("new", Value(true));
    EXPECT_EQ(copy.boolean("new"), true);
    EXPECT_EQ(d.find("new"), nullptr);
    EXPECT_EQ(copy.int64("k998"), 998);

    Dict small;
    // 40 entries, then 35 erased, tests a dictionary that shrinks back to 5; lookups and in-place
    // replacement must still work.
    for (int i = 0; i < 40; ++i)
        small.set("s" + std::to_string(i), Value(std::int64_t{i}));
    for (int i = 0; i < 35; ++i)
        small.erase("s" + std::to_string(i));
    EXPECT_EQ(small.size(), 5u);
    EXPECT_EQ(small.int64("s39"), 39);
    small.set("s0", Value(std::int64_t{7}));
    EXPECT_EQ(small.int64("s0"), 7);
}

}  // namespace
}  // namespace vnl::plist
