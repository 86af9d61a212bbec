#include "platform/events/WheelAccumulator.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace vnl::events {
namespace {

TEST(WheelAccumulator, CarriesTheRestOfEachDirectionAndCapsWildAmounts) {
    struct Case {
        std::vector<std::int32_t> pixels;
        std::vector<int> clicks;
    };
    const Case cases[] = {
        {{10, 20, -10}, {1, 2, -1}},
        {{25, 5}, {2, 1}},
        {{-3, -3, -4}, {0, 0, -1}},
        {{7, -2, 5}, {0, 0, 1}},          // the step back keeps its own rest
        {{6, -6, 6, -4}, {0, 0, 1, -1}},  // a slow knob's jitter still scrolls both ways
        {{-9, 18}, {0, 1}},               // the way back does not cancel the way up
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {{INT32_MAX, 0, 9}, {100, 0, 1}},  // the excess beyond the cap is dropped
        {{INT32_MIN, INT32_MIN}, {-100, -100}},
    };
    for (const Case& c : cases) {
        WheelAccumulator wheel;
        std::vector<int> clicks;
        for (std::int32_t amount : c.pixels) {
            clicks.push_back(wheel.add(amount));
        }
        EXPECT_EQ(clicks, c.clicks) << "first amount " << c.pixels.front();
    }
}

}  // namespace
}  // namespace vnl::events
