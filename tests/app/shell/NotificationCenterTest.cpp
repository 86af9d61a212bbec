/*
 * Checks NotificationCenter, which delivers a posted value only to observers registered for that
 * value's type, in registration order, and passes the poster's address to handlers that take it.
 * Each addObserver call returns an Observation, and resetting it unregisters the handler. The
 * fixture's record() registers a handler that appends its label and the index to `heard`.
 * Compile-time checks reject handlers for another type and posts of non-notification types.
 * Runtime tests cover changes made during a post, a throwing handler, and an observation reset
 * after its centre is gone.
 */
#include "app/shell/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/Log.h"

namespace vnl::shell::test {
namespace {

// Each notification type carries a static name; the throwing-observer test expects that name in
// the log message.
struct Picked {
    static constexpr std::string_view name = "Picked";
    int index = 0;
};

// A second type with the same payload shape: its observers must never hear a Picked.
struct Renamed {
    static constexpr std::string_view name = "Renamed";
    int index = 0;
};

// A handler for another notification, or a post of something that is no
// notification, does not compile.
template <typename N, typename Handler>
concept Observable = requires(NotificationCenter& centre, Handler handler) {
    centre.addObserver<N>(handler);
};
template <typename Posted>
concept Postable = requires(NotificationCenter& centre, const Posted& posted) {
    centre.post(posted, nullptr);
};
// Both handler forms are accepted: one that takes the notification alone and one that also takes
// the poster address.
static_assert(Observable<Picked, void (*)(const Picked&)>);
static_assert(Observable<Picked, void (*)(const Picked&, const void*)>);
// The same payload shape under a different type still does not match, so dispatch goes by type,
// not by layout.
static_assert(!Observable<Picked, void (*)(const Renamed&)>);
static_assert(!Observable<Picked, void (*)(int)>);
static_assert(Postable<Picked>);
static_assert(!Postable<int>);

class NotificationCenterTest : public ::testing::Test {
  protected:
    // An observer of Picked that records `label` and the index.
    NotificationCenter::Observation record(const std::string& label) {
        return centre.addObserver<Picked>([this, label](const Picked& picked) {
            heard.push_back(label + std::to_string(picked.index));
        });
    }

    NotificationCenter centre;
    std::vector<std::string> heard;
};

TEST_F(NotificationCenterTest, ObserversHearTheirOwnTypeInRegistrationOrderWithThePoster) {
    const int poster = 0;
    const void* seenPoster = nullptr;
    // The Renamed observer is registered between the two Picked ones and must not run, so `heard`
    // holds only a7 and b7.
    auto first = record("a");
    auto other = centre.addObserver<Renamed>([this](const Renamed&) { heard.push_back("x"); });
    auto second = centre.addObserver<Picked>([&](const Picked& picked, const void* from) {
        heard.push_back("b" + std::to_string(picked.index));
        seenPoster = from;
    });
    centre.post(Picked{7}, &poster);
    EXPECT_EQ(heard, (std::vector<std::string>{"a7", "b7"}));
    EXPECT_EQ(seenPoster, &poster);

    // Resetting the Observation unregisters `second`, so the next post reaches only `first`,
    // leaving three entries.
    second.reset();
    centre.post(Picked{8}, nullptr);
    EXPECT_EQ(heard.back(), "a8");
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(NotificationCenterTest, ChangesMadeDuringAPostFollowTheDocumentedRules) {
    NotificationCenter::Observation late;
    NotificationCenter::Observation added;
    auto first = centre.addObserver<Picked>([&](const Picked& picked) {
        heard.push_back("first" + std::to_string(picked.index));
        if (picked.index == 1) {
            late.reset();                  // unregistered before its turn: not called
            added = record("added");       // registered now: first called on the next post
            centre.post(Renamed{}, this);  // a nested post is delivered at once
        }
    });
    auto renamed =
        centre.addObserver<Renamed>([this](const Renamed&) { heard.push_back("nested"); });
    // Registered after `first`, so it would run later in the same post; `first` removes it before
    // its turn comes.
    late = record("late");
    centre.post(Picked{1}, nullptr);
    // Only `first` and the nested Renamed observer ran: `late` was removed, and `added` is not
    // called by the post that was running when it was registered.
    EXPECT_EQ(heard, (std::vector<std::string>{"first1", "nested"}));
    heard.clear();
    centre.post(Picked{2}, nullptr);
    // On the next post, the observer added during the earlier post runs after `first`.
    EXPECT_EQ(heard, (std::vector<std::string>{"first2", "added2"}));
}

// The throwing handler is registered first; the post still reaches `after`, and the log names both
// the notification type and the exception text.
TEST_F(NotificationCenterTest, AThrowingObserverIsLoggedAndThePostGoesOn) {
    log::Capture log;
    auto failing =
        centre.addObserver<Picked>([](const Picked&) { throw std::runtime_error("broken"); });
    auto after = record("after");
    centre.post(Picked{3}, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"after3"}));
    EXPECT_TRUE(log.contains("notification Picked: an observer failed: broken"));
}

// The centre is destroyed before the observation it returned; the test passes if resetting the
// observation afterwards does not crash.
TEST_F(NotificationCenterTest, AnObservationMayOutliveItsCentre) {
    auto centreFirst = std::make_unique<NotificationCenter>();
    auto observation = centreFirst->addObserver<Picked>([](const Picked&) {});
    centreFirst.reset();
    observation.reset();
    SUCCEED();
}

}  // namespace
}  // namespace vnl::shell::test
