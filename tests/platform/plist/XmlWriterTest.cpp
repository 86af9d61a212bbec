/*
 * Tests the plist XML writer. Each value is passed through writeXml and back through readXml and
 * must compare equal, and reals must also match bit for bit. Further cases fix the exact text
 * written for a mixed dictionary, check that characters XML 1.0 cannot carry are replaced by
 * U+FFFD in both keys and strings, and check that dates are floored to whole seconds and clamped
 * to the years 1 through 9999. readBack is the shared helper. When parsing fails it reports the
 * reader's line, the reason and the whole document, then returns an empty Value so the caller's
 * comparison fails as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/plist/Xml.h"

namespace vnl::plist {
namespace {

Value readBack(const Value& original) {
    std::string xml = writeXml(original);
    ReadResult result = readXml(xml);
    // Printing the XML next to the reader's error lets a failure be diagnosed from the test log
    // alone.
    EXPECT_TRUE(result.ok()) << result.error().line << ": " << result.error().reason << "\n" << xml;
    return result.ok() ? std::move(result).value() : Value();
}

// Returns n bytes following i*37+11 truncated to 8 bits, so neighbouring bytes differ and any
// shift or reordering in the base64 round trip changes the result. Lengths 1, 2 and 3 end the
// base64 text with two, one and no '=' padding characters.
Data bytesUpTo(int n) {
    Data d;
    for (int i = 0; i < n; ++i)
        d.bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return d;
}

TEST(XmlWriter, EveryTypeReadsBackEqual) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kDenormal = std::numeric_limits<double>::denorm_min();
    struct Case {
        const char* name;
        Value value;
    };
    // Nested keys are inserted out of alphabetical order, one key holds markup, and empty
    // containers and an empty string sit at depth.
    Dict nested;
    nested.set("z first", Value(std::int64_t{1}));
    nested.set("a second", Value(Array{Value(Dict{}), Value(Array{}), Value("")}));
    nested.set("<&key>", Value(true));
    // -63113904000 is 730485 days of 86400 seconds, which is 2000 Gregorian years before the
    // 2001-01-01 reference, so it lands on 0001-01-01. 252423993599 is one second short of 2921574
    // days after the reference, giving 9999-12-31T23:59:59Z. -978307200 is 1970-01-01, as the date
    // test shows.
    const Case cases[] = {
        {"empty string", Value("")},
        {"plain string", Value("Fader 1")},
        {"markup in string", Value("a & b < c > d ]]> &amp;")},
        {"white space kept", Value("  two\tleading\nlines \r\n and CR\r ")},
        {"unicode", Value("caf\u00e9 \u65e5\u672c \U0001F39A")},
        {"zero", Value(std::int64_t{0})},
        {"int64 min", Value(std::numeric_limits<std::int64_t>::min())},
        {"int64 max", Value(std::numeric_limits<std::int64_t>::max())},
        {"negative", Value(std::int64_t{-42})},
        {"tenth", Value(0.1)},
        {"third", Value(1.0 / 3.0)},
        {"integral real", Value(100.0)},
        {"negative zero", Value(-0.0)},
        {"largest", Value(kMax)},
        {"denormal", Value(kDenormal)},
        {"tiny", Value(-1.5e-300)},
        {"infinity", Value(std::numeric_limits<double>::infinity())},
        {"minus infinity", Value(-std::numeric_limits<double>::infinity())},
        {"true", Value(true)},
        {"false", Value(false)},
        {"empty data", Value(Data{})},
        {"one byte", Value(bytesUpTo(1))},
        {"two bytes", Value(bytesUpTo(2))},
        {"three bytes", Value(bytesUpTo(3))},
        {"several lines of data", Value(bytesUpTo(1000))},
        {"reference date", Value(Date{0})},
        {"before reference", Value(Date{-978307200})},
        {"first expressible", Value(Date{-63113904000})},
        {"last expressible", Value(Date{252423993599})},
        {"empty dict", Value(Dict{})},
        {"empty array", Value(Array{})},
        {"nested", Value(Array{Value(std::move(nested)), Value(bytesUpTo(5)), Value(Date{1})})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Value back = readBack(c.value);
        EXPECT_EQ(back, c.value);
        // A comparison of doubles treats -0.0 as equal to 0.0, so reals are also compared byte for
        // byte. value_or(0) makes a non-real result fail this check instead of dereferencing an
        // empty optional.
        if (c.value.kind() == Value::Kind::Real) {
            double a = *c.value.real(), b = back.real().value_or(0);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "not bit-identical";
        }
    }
}

// NaN is tested separately because NaN never compares equal, not even to itself. The negative NaN
// still writes as plain "nan", so its sign is not kept.
TEST(XmlWriter, NanReadsBackAsNan) {
    Value back = readBack(Value(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_TRUE(back.real());
    EXPECT_TRUE(std::isnan(*back.real()));
    EXPECT_NE(writeXml(Value(-std::numeric_limits<double>::quiet_NaN())).find("<real>nan</real>"),
              std::string::npos);
}

// The layout other writers use (this is what Python's plistlib writes for the
// same value), so that diffs between tools stay small.
TEST(XmlWriter, LaysOutLikeOtherWriters) {
    Dict root;
    root.set("name", Value("A & <B>"));
    root.set("n", Value(std::int64_t{-5}));
    root.set("r", Value(0.5));
    root.set("t", Value(true));
    root.set("f", Value(false));
    root.set("d",
             Value(Data{std::vector<std::uint8_t>{
                 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}}));
    root.set("e", Value(Dict{}));
    root.set("a", Value(Array{}));
    Dict inner;
    inner.set("k", Value("v"));
    root.set("l", Value(Array{Value(std::int64_t{1}), Value(std::move(inner)), Value(Data{}),
                              Value(Date{0})}));
    // One hundred zero bytes are long enough that the base64 text wraps onto a second line.
    root.set("big", Value(Data{std::vector<std::uint8_t>(100, 0)}));
    // Keys appear in the order they were set rather than sorted. Each nesting level adds one tab,
    // and data lines are indented at the level of their data tag. An empty dict or array closes
    // itself, while empty data still writes an opening and a closing tag.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "\t<key>name</key>\n"
        "\t<string>A &amp; &lt;B&gt;</string>\n"
        "\t<key>n</key>\n"
        "\t<integer>-5</integer>\n"
        "\t<key>r</key>\n"
        "\t<real>0.5</real>\n"
        "\t<key>t</key>\n"
        "\t<true/>\n"
        "\t<key>f</key>\n"
        "\t<false/>\n"
        "\t<key>d</key>\n"
        "\t<data>\n"
        "\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJw==\n"
        "\t</data>\n"
        "\t<key>e</key>\n"
        "\t<dict/>\n"
        "\t<key>a</key>\n"
        "\t<array/>\n"
        "\t<key>l</key>\n"
        "\t<array>\n"
        "\t\t<integer>1</integer>\n"
        "\t\t<dict>\n"
        "\t\t\t<key>k</key>\n"
        "\t\t\t<string>v</string>\n"
        "\t\t</dict>\n"
        "\t\t<data>\n"
        "\t\t</data>\n"
        "\t\t<date>2001-01-01T00:00:00Z</date>\n"
        "\t</array>\n"
        "\t<key>big</key>\n"
        "\t<data>\n"
        "\tAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n"
        "\tAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\n"
        "\t</data>\n"
        "</dict>\n"
        "</plist>\n";
    EXPECT_EQ(writeXml(Value(std::move(root))), expected);
}

// Characters XML 1.0 cannot carry are written as U+FFFD; CR survives as a
// character reference; everything else is kept.
TEST(XmlWriter, TextIsAlwaysWellFormed) {
    // The UTF-8 encoding of U+FFFD, the replacement character.
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string written;
        std::string readBack;
        const char* xml;  // expected fragment of the output, or nullptr
    };
    // Each invalid byte becomes one U+FFFD: a cut three-byte sequence leaves two, an encoded
    // surrogate three, an overlong pair two, and a sequence above U+10FFFF four. The well-formed
    // noncharacter U+FFFE is replaced as a single character. CR has to be written as &#13; because
    // an XML reader turns a literal CR or CRLF into LF.
    const Case cases[] = {
        {"CR", "a\rb\r\nc", "a\rb\r\nc", "a&#13;b&#13;\nc"},
        {"tab and LF", "a\tb\nc", "a\tb\nc", nullptr},
        {"NUL", std::string("a\0b", 3), "a" + fffd + "b", nullptr},
        {"escape and bell", "\x1b[\x07", fffd + "[" + fffd, nullptr},
        {"DEL and C1 are valid XML", "\x7f\xC2\x85", "\x7f\xC2\x85", nullptr},
        {"bad lead byte", "a\xFFz", "a" + fffd + "z", nullptr},
        {"cut sequence at end", "ab\xE2\x82", "ab" + fffd + fffd, nullptr},
        {"encoded surrogate", "\xED\xA0\x80", fffd + fffd + fffd, nullptr},
        {"overlong", "\xC0\xAF", fffd + fffd, nullptr},
        {"noncharacter U+FFFE", "x\xEF\xBF\xBEy", "x" + fffd + "y", nullptr},
        {"U+10FFFF kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", nullptr},
        {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dict d;
        d.set(c.written, Value(c.written));  // keys are escaped the same way
        std::string xml = writeXml(Value(std::move(d)));
        if (c.xml) {
            EXPECT_NE(xml.find(c.xml), std::string::npos) << xml;
        }
        // Reading back proves the output is well formed. The single key and its string must both
        // come back as the expected text.
        ReadResult back = readXml(xml);
        ASSERT_TRUE(back.ok()) << back.error().reason;
        const Dict* dict = back.value().dict();
        ASSERT_NE(dict, nullptr);
        ASSERT_EQ(dict->size(), 1u);
        EXPECT_EQ(dict->begin()->first, c.readBack);
        EXPECT_EQ(dict->begin()->second, Value(c.readBack));
    }
}

TEST(XmlWriter, DatesAreWholeSecondsWithinExpressibleYears) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are floored, not rounded: 0.9 stays on the reference second, and -0.5 goes back to
    // the last second of 2000. 352 days plus 3723 seconds give 2001-12-19T01:02:03, since Dec 19
    // is day 353 of a common year. Values beyond the years 1 to 9999, infinity included, clamp to
    // the ends, and NaN writes as the reference date.
    const Case cases[] = {
        {0.9, "2001-01-01T00:00:00Z"},
        {-0.5, "2000-12-31T23:59:59Z"},
        {352.0 * 86400 + 3723, "2001-12-19T01:02:03Z"},
        {-978307200, "1970-01-01T00:00:00Z"},
        {1e20, "9999-12-31T23:59:59Z"},
        {-1e20, "0001-01-01T00:00:00Z"},
        {std::numeric_limits<double>::infinity(), "9999-12-31T23:59:59Z"},
        {std::numeric_limits<double>::quiet_NaN(), "2001-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string xml = writeXml(Value(Date{c.seconds}));
        EXPECT_NE(xml.find(std::string("<date>") + c.text + "</date>"), std::string::npos) << xml;
        // Even clamped dates must read back without error.
        EXPECT_TRUE(readXml(xml).ok());
    }
}

}  // namespace
}  // namespace vnl::plist
