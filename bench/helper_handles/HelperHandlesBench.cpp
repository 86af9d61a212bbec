// helper_handles_bench: long use of the accessibility helper when the
// application answers every request just after the request's deadline. The
// helper (tests/fixtures/slow_ax_helper) lists 200 windows in 2 ms; each of
// the requests gives it 1 ms, so every answer comes late, and each would keep
// its 200 elements in the helper's table (65536 at most) were they not given
// back. Then requests with a deadline of a second, as an application in time
// gets. Prints how many of those were answered, how often the helper was
// replaced, and what the late requests took. Exits 1 when any of the last
// requests went unanswered.
// Usage: helper_handles_bench [late requests] [windows]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ax/DeadlineScope.h"
#include "platform/ax/RemoteAccessibility.h"
#include "platform/log/Log.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr pid_t kApplication = 4242;
constexpr int kDefaultRequests = 100000;
constexpr int kDefaultWindows = 200;
constexpr auto kListTakes = 2ms;
constexpr auto kLateDeadline = 1ms;
constexpr auto kInTimeDeadline = 1s;
constexpr int kInTimeRequests = 10;
constexpr auto kSetUpPatience = 30s;
constexpr int kProgressEvery = 10000;

std::optional<vnl::ax::ElementList> windows(vnl::ax::Accessibility& ax, Clock::duration within) {
    vnl::ax::DeadlineScope deadline(ax, Clock::now() + within);
    return ax.windows(kApplication);
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    vnl::log::open("helper_handles_bench");
    const int requests = argc > 1 ? std::atoi(argv[1]) : kDefaultRequests;
    const int windowCount = argc > 2 ? std::atoi(argv[2]) : kDefaultWindows;
    vnl::ax::RemoteAccessibility ax({VNL_SLOW_AX_HELPER, std::to_string(kApplication),
                                     std::to_string(windowCount),
                                     std::to_string(kListTakes.count())});
    const auto setUpEnd = Clock::now() + kSetUpPatience;
    while (!windows(ax, kInTimeDeadline)) {
        if (Clock::now() > setUpEnd) {
            std::fprintf(stderr, "the helper did not answer within %.0f s\n",
                         seconds(kSetUpPatience));
            return EXIT_FAILURE;
        }
    }
    std::vector<pid_t> helpers{ax.helperPid()};
    int answeredLate = 0;
    const auto started = Clock::now();
    for (int i = 1; i <= requests; ++i) {
        answeredLate += windows(ax, kLateDeadline).has_value();
        if (ax.helperPid() != helpers.back())
            helpers.push_back(ax.helperPid());
        if (i % kProgressEvery == 0)
            std::printf("%d late requests, %zu helper(s) so far\n", i, helpers.size());
    }
    const auto took = Clock::now() - started;
    int answered = 0;
    for (int i = 0; i < kInTimeRequests; ++i) {
        auto listed = windows(ax, kInTimeDeadline);
        answered += listed && listed->size() == static_cast<std::size_t>(windowCount);
    }
    std::printf("%d requests of %d windows with %lld ms each: %d answered in time, %.1f s "
                "(%.2f ms a request); helpers: %zu (%zu replaced); then %d of %d requests "
                "with %.0f s each answered\n",
                requests, windowCount, static_cast<long long>(kLateDeadline.count()),
                answeredLate, seconds(took), seconds(took) * 1000 / std::max(requests, 1),
                helpers.size(), helpers.size() - 1, answered, kInTimeRequests,
                seconds(kInTimeDeadline));
    return answered == kInTimeRequests ? EXIT_SUCCESS : EXIT_FAILURE;
}
