#include "platform/log/SiteLimiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/log/Log.h"
#include "tests/fixtures/Eventually.h"

namespace vnl::log {
namespace {

using namespace std::chrono_literals;

TEST(SiteLimiterTest, PassesABurstPerWindowAndReportsWhatItHeldBack) {
    SiteLimiter site;
    const SiteLimiter::Clock::time_point start{};
    for (unsigned i = 0; i < SiteLimiter::kLinesPerWindow; ++i)
        EXPECT_EQ(site.admit(start + i * 1ms), 0u) << "line " << i;
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(site.admit(start + 500ms));
    // The first line of the next window passes and tells how many were dropped.
    EXPECT_EQ(site.admit(start + SiteLimiter::kWindow), 1000u);
    EXPECT_EQ(site.admit(start + SiteLimiter::kWindow + 1ms), 0u);
}

TEST(SiteLimiterTest, AFloodThroughOneCallSiteLeavesAFewLines) {
    Capture capture;
    auto flood = [] {
        for (int i = 0; i < 10000; ++i)
            VNL_LOG_LIMITED(LOG_ERR, "dropped a malformed frame %d", i);
    };
    flood();
    const std::string lines = capture.all();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'),
              static_cast<long>(SiteLimiter::kLinesPerWindow));
    EXPECT_NE(lines.find("frame 0\n"), std::string::npos);

    // Another call site keeps its own allowance.
    VNL_LOG_LIMITED(LOG_INFO, "another site");
    EXPECT_TRUE(capture.contains("another site"));

    // Nothing else comes through the flooded site: what it held back is told
    // once its window has passed.
    EXPECT_TRUE(test::eventually([&] {
        return capture.contains("\u2026 9995 similar lines suppressed over");
    })) << capture.all();
}

// A limiter shared by one owner's lines tells what it held back under the
// owner's name, quoting the last line held, at the latest when it goes.
TEST(SiteLimiterTest, AnOwnersLimiterTellsItsHeldLinesWithTheLastOneWhenItGoes) {
    Capture capture;
    {
        SiteLimiter owner("relay 'daw-'");
        for (int i = 0; i < 8; ++i)
            limited(owner, LOG_INFO, "relay 'daw-': client %d connected", i);
    }
    EXPECT_TRUE(capture.contains("client 4 connected")) << capture.all();
    EXPECT_FALSE(capture.contains("client 5 connected")) << capture.all();
    EXPECT_TRUE(capture.contains("relay 'daw-': \u2026 3 similar lines suppressed over ")) << capture.all();
    EXPECT_TRUE(capture.contains("the last: \"relay 'daw-': client 7 connected\"")) << capture.all();
}

}  // namespace
}  // namespace vnl::log
