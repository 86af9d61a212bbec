// The rate limit of log lines that outside input can trigger.

#include "platform/log/RateLimit.h"

#include <gtest/gtest.h>

namespace vnl::log {
namespace {

using namespace std::chrono_literals;

TEST(RateLimitTest, LetsABurstThroughPerIntervalAndCountsTheRest) {
    RateLimit limit(2, 10s);
    const RateLimit::Clock::time_point start{};

    EXPECT_EQ(limit.admit(start), 0u);
    EXPECT_EQ(limit.admit(start + 1s), 0u);
    EXPECT_EQ(limit.admit(start + 2s), std::nullopt);
    EXPECT_EQ(limit.admit(start + 9s), std::nullopt);
    // A new interval: the first line reports the two held back.
    EXPECT_EQ(limit.admit(start + 10s), 2u);
    EXPECT_EQ(limit.admit(start + 11s), 0u);
    EXPECT_EQ(limit.admit(start + 12s), std::nullopt);
}

}  // namespace
}  // namespace vnl::log
