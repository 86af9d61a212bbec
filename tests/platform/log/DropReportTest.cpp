// Drop lines whose figures add up: the first drop told at once, the rest in
// at most one line per interval, and a closing line once the drops stop.

#include "platform/log/DropReport.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/log/Log.h"
#include "tests/fixtures/Eventually.h"
#include "tests/support/DropLines.h"

namespace vnl::log {
namespace {

using namespace std::chrono_literals;

constexpr DropReport::Timing kQuick{.interval = 1h, .quiet = 50ms};

std::uint64_t FiguresOf(const std::string& lines, const std::string& subject) {
    return test_support::DroppedAsLogged(lines, subject, "things");
}

std::size_t LinesOf(const std::string& lines, const std::string& subject) {
    std::size_t count = 0;
    for (auto at = lines.find(subject + ":"); at != std::string::npos;
         at = lines.find(subject + ":", at + 1))
        ++count;
    return count;
}

TEST(DropReportTest, AFloodIsToldInAFewLinesThatAddUp) {
    Capture capture;
    DropReport report(LOG_WARNING, "pipe", "things", kQuick);
    for (int i = 0; i < 1000; ++i)
        report.add(3, "the reader is slow");
    EXPECT_TRUE(capture.contains("pipe: 3 things dropped (the reader is slow)"));
    EXPECT_EQ(LinesOf(capture.all(), "pipe"), 1u);
    // Nothing else happens at this place: the closer tells the rest.
    EXPECT_TRUE(test::eventually([&] { return capture.contains("pipe: drops stopped"); }));
    EXPECT_TRUE(capture.contains(
        "3000 things dropped in all (2997 since the last line: the reader is slow)"))
        << capture.all();
    EXPECT_EQ(FiguresOf(capture.all(), "pipe"), report.total());

    // The next drops make a new episode of their own.
    report.add(7, "again");
    EXPECT_TRUE(capture.contains("pipe: 7 things dropped (again)"));
    EXPECT_EQ(report.total(), 3007u);
}

TEST(DropReportTest, LinesWhileDropsGoOnSayWhatCameSinceTheLastOne) {
    Capture capture;
    DropReport report(LOG_WARNING, "pipe", "things", {.interval = 0s, .quiet = 1h});
    report.add(2, "one");
    report.add(5, "two");
    report.add(1, "three");
    EXPECT_TRUE(capture.contains("pipe: 5 more things dropped (two); 7 so far"));
    EXPECT_TRUE(capture.contains("pipe: 1 more things dropped (three); 8 so far"));
}

// Drops for other reasons in the middle of an episode are named in the line
// that counts them, each with its share, a few reasons a line.
TEST(DropReportTest, EveryLineNamesTheReasonsOfWhatItCounts) {
    Capture capture;
    {
        DropReport report(LOG_WARNING, "pipe", "things", {.interval = 1h, .quiet = 1h});
        report.add(2, "one");
        report.add(5, "two");
        report.add(1, "two");
        report.add(1, "three");
    }
    EXPECT_TRUE(capture.contains("pipe: 2 things dropped (one)")) << capture.all();
    EXPECT_TRUE(
        capture.contains("9 things dropped in all (7 since the last line: two (6); three (1))"))
        << capture.all();
    {
        DropReport report(LOG_WARNING, "many", "things", {.interval = 1h, .quiet = 1h});
        for (const char* why : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
            report.add(1, why);
    }
    EXPECT_TRUE(capture.contains("(8 since the last line: b (1); c (1); d (1); e (1); f (1); "
                                 "g (1); \u2026 (2))"))
        << capture.all();
    EXPECT_EQ(FiguresOf(capture.all(), "pipe"), 9u);
    EXPECT_EQ(FiguresOf(capture.all(), "many"), 9u);
}

TEST(DropReportTest, ASingleDropNeedsNoClosingLineAndTheOwnerClosesTheRest) {
    Capture capture;
    {
        DropReport single(LOG_WARNING, "single", "things", kQuick);
        single.add(4, "once");
    }
    {
        DropReport owner(LOG_WARNING, "owner", "things", {.interval = 1h, .quiet = 1h});
        owner.add(1, "first");
        owner.add(2, "second");
    }
    EXPECT_EQ(LinesOf(capture.all(), "single"), 1u) << capture.all();
    EXPECT_EQ(FiguresOf(capture.all(), "single"), 4u);
    EXPECT_TRUE(capture.contains("owner: drops stopped")) << capture.all();
    EXPECT_EQ(FiguresOf(capture.all(), "owner"), 3u);
}

}  // namespace
}  // namespace vnl::log
