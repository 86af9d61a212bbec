// The agent's side of the accessibility helper against a helper over a tree
// in memory (tests/fixtures/slow_ax_helper) whose window lists take a set
// time: what the helper hands out goes back to it, whatever arrives late and
// whatever its socket cannot take at once, so its table of elements never
// fills; a helper whose table does fill is replaced.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/ax/AccessibilityHelper.h"
#include "platform/ax/DeadlineScope.h"
#include "platform/ax/RemoteAccessibility.h"
#include "platform/log/Log.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/Eventually.h"

namespace vnl::ax {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr pid_t kApplication = 4242;
constexpr char kReplaced[] = "it was ended";
constexpr char kFullLine[] = "holds as many elements as it may";
constexpr auto kPatience = vnl::test::kEventBound;

std::vector<std::string> helper(int windows, std::chrono::milliseconds delay,
                                std::size_t maxElements) {
    return {VNL_SLOW_AX_HELPER, std::to_string(kApplication), std::to_string(windows),
            std::to_string(delay.count()), std::to_string(maxElements)};
}

// The windows, asked with a deadline the helper keeps.
std::optional<ElementList> windowsInTime(Accessibility& ax) {
    DeadlineScope deadline(ax, Clock::now() + 2s);
    return ax.windows(kApplication);
}

// Once the helper has set up and answers.
bool answers(Accessibility& ax) {
    return test::eventually([&] { return windowsInTime(ax).has_value(); }, kPatience);
}

TEST(HelperLinkTest, ElementsOfAnswersThatCameAfterTheirCallGaveUpGoBack) {
    constexpr int kWindows = 4;
    constexpr auto kDelay = 40ms;
    constexpr auto kShortDeadline = 5ms;
    // Room for the answers of three calls: the late ones would fill it many
    // times over if their elements stayed.
    constexpr std::size_t kTable = 3 * kWindows;
    constexpr int kLateCalls = 8 * kTable / kWindows;
    log::Capture log;
    RemoteAccessibility ax(helper(kWindows, kDelay, kTable));
    ASSERT_TRUE(answers(ax));

    for (int i = 0; i < kLateCalls; ++i) {
        DeadlineScope deadline(ax, Clock::now() + kShortDeadline);
        EXPECT_FALSE(ax.windows(kApplication));
    }
    auto listed = windowsInTime(ax);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), static_cast<std::size_t>(kWindows));
    EXPECT_TRUE(log.contains("the helper answered about the application's windows after the "
                             "request's deadline"))
        << log.all();
    EXPECT_FALSE(log.contains(kFullLine)) << log.all();
}

// The socket holds a few hundred kilobytes: releases of many elements at
// once, made while the helper reads nothing, wait for room.
TEST(HelperLinkTest, ReleasesTheSocketCannotTakeWaitForRoom) {
    constexpr int kWindows = 16000;
    constexpr std::size_t kLists = AccessibilityHelper::kMaxElements / kWindows;
    log::Capture log;
    RemoteAccessibility ax(helper(kWindows, 0ms, AccessibilityHelper::kMaxElements));
    ASSERT_TRUE(answers(ax));
    const pid_t served = ax.helperPid();

    std::vector<ElementList> held;
    for (std::size_t i = 0; i < kLists; ++i) {
        held.push_back(windowsInTime(ax).value_or(ElementList{}));
        ASSERT_EQ(held.back().size(), static_cast<std::size_t>(kWindows));
    }
    kill(served, SIGSTOP);
    held.clear();
    kill(served, SIGCONT);
    for (std::size_t i = 0; i < kLists; ++i) {
        held.push_back(windowsInTime(ax).value_or(ElementList{}));
        EXPECT_EQ(held.back().size(), static_cast<std::size_t>(kWindows)) << i;
    }
    EXPECT_EQ(ax.helperPid(), served);
    EXPECT_FALSE(log.contains(kReplaced)) << log.all();
}

TEST(HelperLinkTest, AHelperWhoseTableFillsIsReplaced) {
    constexpr int kWindows = 3;
    constexpr std::size_t kTable = 2 * kWindows;
    log::Capture log;
    RemoteAccessibility ax(helper(kWindows, 0ms, kTable));
    ASSERT_TRUE(answers(ax));
    const pid_t full = ax.helperPid();
    auto first = windowsInTime(ax);
    auto second = windowsInTime(ax);
    ASSERT_TRUE(first && second);

    EXPECT_FALSE(windowsInTime(ax));
    EXPECT_TRUE(log.contains(kFullLine)) << log.all();
    EXPECT_TRUE(answers(ax));
    EXPECT_NE(ax.helperPid(), full);
    // What the old helper handed out is gone with it.
    EXPECT_FALSE((*first)[0]->title());
}

// A helper stuck in a call (stopped) costs the requests that meet it and
// one line, written as it is replaced.
TEST(HelperLinkTest, AStuckHelperCostsOneLine) {
    constexpr auto kShortDeadline = 50ms;
    log::Capture log;
    RemoteAccessibility ax(helper(2, 0ms, AccessibilityHelper::kMaxElements));
    ASSERT_TRUE(answers(ax));
    const std::size_t before = log.all().size();
    const pid_t stuck = ax.helperPid();
    kill(stuck, SIGSTOP);
    for (int request = 0; request < 2; ++request) {
        DeadlineScope deadline(ax, Clock::now() + kShortDeadline);
        EXPECT_FALSE(ax.windows(kApplication));
    }
    ASSERT_TRUE(test::eventually(
        [&] {
            ax.deliverChanges();
            return ax.helperPid() != stuck;
        },
        kPatience));
    ASSERT_TRUE(answers(ax));

    const std::string lines = log.all().substr(before);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_NE(lines.find("accessibility: 2 request(s) got no reply (the helper did not answer "
                         "about the application's windows within the request's time: it was "
                         "ended"),
              std::string::npos)
        << lines;
}

}  // namespace
}  // namespace vnl::ax
