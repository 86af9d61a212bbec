// Which of two version texts is newer, with the cases that decide each rule.

#include <gtest/gtest.h>

#include "app/shell/install/VersionComparison.h"

namespace vnl::shell {
namespace {

struct Case {
    const char* first;
    const char* second;
    std::int64_t expected;
};

TEST(VersionComparisonTest, ComparesPartByPart) {
    const Case cases[] = {
        {"1.2", "1.2", 0},
        {"1.10", "1.9", 1},
        {"1.0", "1.00", 0},
        {"01", "1", 0},
        {"1.5", "1.5b1", 1},
        {"1.5b1", "1.5", -1},
        {"1.0a1", "1.0b1", -1},
        {"1.0d1", "1.0a1", -1},
        {"1.0c1", "1.0d1", -1},
        {"1.0f1", "1.0a1", -1},
        {"1.0a1", "1.0f1", 1},
        {"1.0b10", "1.0b9", -1},
        {"1.0b1", "1.0b1x", 0},
        {"1.2", "1.2.1", -1},
        {"1.2.1", "1.2", 1},
        {"1.2", "1.2.b", 1},
        {"1.2.b", "1.2", -1},
        {"1.0", "1.0.0", -1},
        {"1.2", "1.2.", -1},
        {"1.2", "1.2.x.5", 1},
        {"1.0b2", "1.0", -1},
        {"1..2", "1.0.2", 0},
        {"1.0B1", "1.0b1", -1},
        {"", "0", 0},
        {"2.0", "10.0", -1},
        {"5", "5b1", 1},
        {"1a", "1ab", 0},
        // Numbers longer than 64 bits still compare by value.
        {"1.99999999999999999999", "1.100000000000000000000", -1},
        {"1.000000000000000000000000007", "1.7", 0},
    };
    // The streamed message quotes both texts, so a failing row can be found among the cases.
    for (const Case& c : cases) {
        EXPECT_EQ(VersionComparison::compareVersionString(c.first, c.second), c.expected)
            << '"' << c.first << "\" against \"" << c.second << '"';
    }
}

// scanForIntValue returns true for an empty part (value 0) and for digits with leading zeros. It
// returns false for any other character, a minus sign included, and then leaves the value as the
// last successful scan set it. Digits beyond the 64-bit range clamp to the largest value instead
// of failing.
TEST(VersionComparisonTest, NumericPartsAndStages) {
    std::int64_t value = 42;
    EXPECT_TRUE(VersionComparison::scanForIntValue("", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(VersionComparison::scanForIntValue("0012", value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(VersionComparison::scanForIntValue("12b", value));
    EXPECT_FALSE(VersionComparison::scanForIntValue("-3", value));
    EXPECT_EQ(value, 12) << "a part that is not a number leaves the value";
    EXPECT_TRUE(VersionComparison::scanForIntValue("99999999999999999999999", value));
    EXPECT_EQ(value, std::numeric_limits<std::int64_t>::max());

    // compareVersionStage treats an empty stage as equal to any stage. A letter stage is older
    // than a digit stage ("b" against "1" gives -1), and lower case "a" is older than upper case
    // "A".
    EXPECT_EQ(VersionComparison::compareVersionStage("", "b1"), 0);
    EXPECT_EQ(VersionComparison::compareVersionStage("b2", "b1"), 1);
    EXPECT_EQ(VersionComparison::compareVersionStage("b", "1"), -1);
    EXPECT_EQ(VersionComparison::compareVersionStage("1", "b"), 1);
    EXPECT_EQ(VersionComparison::compareVersionStage("a", "A"), -1);
}

}  // namespace
}  // namespace vnl::shell
