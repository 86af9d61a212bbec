// The one way every desktop backend holds events back, reconnects with
// back-off and says so, against stand-in peers on a manual clock.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/desktop/ReconnectingEventSink.h"
#include "platform/desktop/ReconnectingWorkspace.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/runloop/ManualClock.h"
#include "platform/runloop/ManualScheduler.h"
#include "platform/workspace/WorkspacePeer.h"

namespace vnl::desktop {
namespace reconnecting_test {

using namespace std::chrono_literals;
using Event = events::RecordingEventSink::Event;
using Outcome = Reconnector::Outcome;

constexpr std::uint16_t kKeyA = 0x00;
constexpr std::uint16_t kKeyB = 0x0B;
constexpr std::uint16_t kKeyShift = 0x38;
constexpr int kBurst = 300;

// A peer whose readiness the test sets; what it takes is recorded.
class StandInPeer : public events::EventPeer {
  public:
    void keyDown(std::uint16_t code, events::ModifierFlags flags) override {
        taken.keyDown(code, flags);
    }
    void keyUp(std::uint16_t code, events::ModifierFlags flags) override {
        taken.keyUp(code, flags);
    }
    void mouseMove(events::Point point, events::ModifierFlags flags) override {
        taken.mouseMove(point, flags);
    }
    void mouseDown(events::Point point, events::ModifierFlags flags) override {
        taken.mouseDown(point, flags);
    }
    void mouseDrag(events::Point point, events::ModifierFlags flags) override {
        taken.mouseDrag(point, flags);
    }
    void mouseUp(events::Point point, events::ModifierFlags flags) override {
        taken.mouseUp(point, flags);
    }
    void mouseDownHere(events::ModifierFlags flags) override { taken.mouseDownHere(flags); }
    void mouseUpHere(events::ModifierFlags flags) override { taken.mouseUpHere(flags); }
    void mouseMoveBy(double dx, double dy, events::ModifierFlags flags) override {
        taken.mouseMoveBy(dx, dy, flags);
    }
    void scroll(std::int32_t vertical, std::int32_t horizontal) override {
        taken.scroll(vertical, horizontal);
    }
    std::optional<events::Point> pointerPosition() override { return std::nullopt; }
    std::uint64_t undelivered() const override { return broughtNowhere; }

    State state() override { return now; }
    bool lost() const override { return now == State::Lost; }
    std::string whyLost() const override { return "the stand-in went away"; }
    void setStateHandler(std::function<void()> handler) override { handler_ = std::move(handler); }

    void become(State state) {
        now = state;
        handler_();
    }

    State now = State::Ready;
    events::RecordingEventSink taken;
    std::uint64_t broughtNowhere = 0;

  private:
    std::function<void()> handler_;
};

// What each try at a peer gets: the next of these (nothing: not there yet).
struct Tries {
    std::vector<std::unique_ptr<StandInPeer>> peers;
    int made = 0;

    ReconnectingEventSink::Open open() {
        return [this](std::unique_ptr<events::EventPeer>& peer, std::string& words) {
            ++made;
            if (peers.empty()) {
                words = "not there";
                return Outcome::Later;
            }
            peer = std::move(peers.front());
            peers.erase(peers.begin());
            words = "keys and mouse go through the stand-in";
            return Outcome::Connected;
        };
    }
};

struct Rig {
    runloop::ManualClock clock;
    runloop::ManualScheduler scheduler{clock};
    Tries tries;
    StandInPeer* peer = nullptr;
    std::unique_ptr<ReconnectingEventSink> sink;

    // A sink whose first try finds a peer.
    void open() {
        auto first = std::make_unique<StandInPeer>();
        peer = first.get();
        tries.peers.push_back(std::move(first));
        Outcome outcome{};
        std::string words;
        sink =
            ReconnectingEventSink::open(scheduler, tries.open(), nullptr, nullptr, outcome, words);
        ASSERT_EQ(outcome, Outcome::Connected);
    }
    void tap(std::uint16_t code, events::ModifierFlags flags = 0) {
        sink->keyDown(code, flags);
        sink->keyUp(code, flags);
    }
};

// The count the drop lines give in all, once their episode closed.
std::uint64_t droppedInAll(const std::string& log) {
    static const std::regex kInAll(R"((\d+) event\(s\) dropped in all)");
    static const std::regex kFirst(R"(events for the desktop: (\d+) event\(s\) dropped \()");
    std::smatch match;
    if (std::regex_search(log, match, kInAll) || std::regex_search(log, match, kFirst)) {
        return std::stoull(match[1]);
    }
    return 0;
}

TEST(ReconnectingEventSink, EventsWaitForABusyPeerAndGoInOrderOnceItCanTakeThem) {
    Rig rig;
    rig.open();
    rig.peer->now = events::EventPeer::State::Busy;
    rig.tap(kKeyA, events::kShiftFlag);
    rig.sink->mouseDown({5, 6}, 0);
    rig.sink->mouseUp({5, 6}, 0);
    rig.sink->mouseDownHere(events::kCommandFlag);
    rig.sink->mouseMoveBy(3, -4, 0);
    rig.sink->mouseUpHere(0);
    EXPECT_TRUE(rig.peer->taken.events().empty());
    rig.peer->become(events::EventPeer::State::Ready);
    EXPECT_EQ(rig.peer->taken.events(),
              (std::vector<Event>{Event::key(true, kKeyA, events::kShiftFlag),
                                  Event::key(false, kKeyA, events::kShiftFlag),
                                  Event::mouse(Event::Kind::MouseDown, {5, 6}, 0),
                                  Event::mouse(Event::Kind::MouseUp, {5, 6}, 0),
                                  Event::mouse(Event::Kind::MouseDownHere, {}, events::kCommandFlag),
                                  Event::mouse(Event::Kind::MouseMoveBy, {3, -4}, 0),
                                  Event::mouse(Event::Kind::MouseUpHere, {}, 0)}));
    EXPECT_EQ(rig.sink->dropped(), 0u);
}

// A burst into a peer that takes nothing: taps past the bound are dropped
// whole, a key held across the burst still goes up, and the log's total is
// exactly what the peer never got.
TEST(ReconnectingEventSink, ABurstPastTheBoundIsCountedExactlyAndLeavesNothingDown) {
    std::uint64_t dropped = 0;
    std::size_t taken = 0;
    log::Capture log;
    {
        Rig rig;
        rig.open();
        rig.peer->now = events::EventPeer::State::Busy;
        rig.sink->keyDown(kKeyShift, 0);
        for (int i = 0; i < kBurst; ++i) {
            rig.tap(kKeyA);
        }
        rig.sink->keyUp(kKeyShift, 0);
        rig.peer->become(events::EventPeer::State::Ready);
        rig.tap(kKeyB);
        const auto& events = rig.peer->taken.events();
        taken = events.size();
        ASSERT_GE(events.size(), 4u);
        EXPECT_EQ(events.front(), Event::key(true, kKeyShift, 0));
        EXPECT_EQ(events[events.size() - 3], Event::key(false, kKeyShift, 0));
        EXPECT_EQ(events.back(), Event::key(false, kKeyB, 0));
        dropped = rig.sink->dropped();
    }
    EXPECT_EQ(taken + dropped, 2u * kBurst + 4) << "every event is either taken or counted";
    EXPECT_EQ(dropped % 2, 0u) << "taps are dropped whole";
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(droppedInAll(log.all()), dropped) << log.all();
}

TEST(ReconnectingEventSink, ALostPeerIsSaidOnceAndTriedAgainWithBackoffUntilANewOneIsThere) {
    log::Capture log;
    Rig rig;
    rig.open();
    rig.peer->now = events::EventPeer::State::Busy;
    rig.sink->keyDown(kKeyShift, 0);
    rig.peer->become(events::EventPeer::State::Lost);
    rig.tap(kKeyA);
    EXPECT_FALSE(rig.sink->delivers());
    EXPECT_EQ(rig.sink->dropped(), 3u) << "the Shift that waited, and the tap while lost";
    EXPECT_TRUE(
        log.contains("events: the stand-in went away; keys and mouse are dropped until "
                     "it is back (asking again in 1 s"))
        << log.all();

    // Tries at 1 s, then 2 s and 4 s later, until one finds a peer.
    const std::chrono::seconds waits[] = {1s, 2s, 4s};
    for (std::size_t i = 0; i < std::size(waits); ++i) {
        ASSERT_EQ(rig.scheduler.nextDelay(), waits[i]);
        rig.scheduler.advance(waits[i]);
        EXPECT_EQ(rig.tries.made, static_cast<int>(2 + i));
    }
    auto next = std::make_unique<StandInPeer>();
    StandInPeer* found = next.get();
    rig.tries.peers.push_back(std::move(next));
    rig.scheduler.advance(8s);
    EXPECT_EQ(rig.scheduler.pending(), 0u);
    EXPECT_TRUE(log.contains("events: the desktop answered after")) << log.all();
    rig.tap(kKeyB);
    EXPECT_EQ(found->taken.events(),
              (std::vector<Event>{Event::key(true, kKeyB, 0), Event::key(false, kKeyB, 0)}))
        << "nothing of the lost peer's is sent again";
}

// What reached no application: the events dropped here and those each peer
// brought nowhere, a peer's count kept after it was replaced, so that what
// posts them can tell by the difference whether an action's events arrived.
TEST(ReconnectingEventSink, WhatReachedNoApplicationIsCountedAcrossPeers) {
    Rig rig;
    rig.open();
    rig.peer->broughtNowhere = 2;
    EXPECT_EQ(rig.sink->undelivered(), 2u);
    rig.peer->become(events::EventPeer::State::Lost);
    rig.tap(kKeyA);
    EXPECT_EQ(rig.sink->undelivered(), 4u) << "the tap while lost";
    auto next = std::make_unique<StandInPeer>();
    StandInPeer* found = next.get();
    rig.tries.peers.push_back(std::move(next));
    rig.scheduler.advance(1s);
    ASSERT_EQ(rig.tries.made, 2);
    found->broughtNowhere = 1;
    EXPECT_EQ(rig.sink->undelivered(), 5u) << "the lost peer's count stays";
}

TEST(ReconnectingEventSink, UntilTheDesktopFirstAnswersTheStopgapTakesTheEvents) {
    runloop::ManualClock clock;
    runloop::ManualScheduler scheduler(clock);
    Tries tries;
    auto stopgap = std::make_unique<events::RecordingEventSink>();
    events::RecordingEventSink& meanwhile = *stopgap;
    Outcome outcome{};
    std::string words;
    auto sink = ReconnectingEventSink::open(scheduler, tries.open(), std::move(stopgap), nullptr,
                                            outcome, words);
    ASSERT_EQ(outcome, Outcome::Later);
    sink->keyDown(kKeyA, 0);
    EXPECT_EQ(meanwhile.events().size(), 1u);
    auto peer = std::make_unique<StandInPeer>();
    StandInPeer* found = peer.get();
    tries.peers.push_back(std::move(peer));
    sink->wake();
    scheduler.advance(0s);
    sink->keyUp(kKeyA, 0);
    EXPECT_EQ(found->taken.events(), (std::vector<Event>{Event::key(false, kKeyA, 0)}));
}

TEST(ReconnectingEventSink, ADesktopNoBackendServesAtTheStartIsNotTriedAgain) {
    runloop::ManualClock clock;
    runloop::ManualScheduler scheduler(clock);
    Outcome outcome{};
    std::string words;
    auto sink = ReconnectingEventSink::open(
        scheduler,
        [](std::unique_ptr<events::EventPeer>&, std::string& why) {
            why = "nothing serves it";
            return Outcome::Never;
        },
        nullptr, nullptr, outcome, words);
    EXPECT_EQ(sink, nullptr);
    EXPECT_EQ(words, "nothing serves it");
    EXPECT_EQ(scheduler.pending(), 0u);
}

// A workspace whose front and loss the test plays.
class StandInWorkspace : public workspace::WorkspacePeer {
  public:
    explicit StandInWorkspace(std::string front) { front_.bundleId = std::move(front); }
    bool available() const override { return true; }
    workspace::AppIdentity frontApplication() const override { return front_; }
    void setFrontAppHandler(FrontAppHandler handler) override { handler_ = std::move(handler); }
    std::vector<workspace::AppIdentity> runningApplications() const override { return {}; }
    void setLossHandler(LossHandler handler) override { loss_ = std::move(handler); }

    void bringToFront(const std::string& bundleId) {
        front_.bundleId = bundleId;
        handler_(front_);
    }
    void lose() { loss_("the stand-in compositor went away"); }

  private:
    workspace::AppIdentity front_;
    FrontAppHandler handler_;
    LossHandler loss_;
};

TEST(ReconnectingWorkspace, AfterALossTheFrontStaysUntilANewWorkspaceTellsAnotherOne) {
    log::Capture log;
    runloop::ManualClock clock;
    runloop::ManualScheduler scheduler(clock);
    std::vector<std::unique_ptr<StandInWorkspace>> next;
    next.push_back(std::make_unique<StandInWorkspace>("org.example.Editor"));
    StandInWorkspace* first = next.back().get();
    auto open = [&](std::unique_ptr<workspace::WorkspacePeer>& peer, std::string& words) {
        if (next.empty()) {
            return Outcome::Later;
        }
        peer = std::move(next.front());
        next.erase(next.begin());
        words = "the application in front comes from the stand-in";
        return Outcome::Connected;
    };
    Outcome outcome{};
    std::string words;
    auto followed = ReconnectingWorkspace::open(scheduler, open, nullptr, nullptr, outcome, words);
    ASSERT_NE(followed, nullptr);
    std::vector<std::string> told;
    followed->setFrontAppHandler(
        [&](const workspace::AppIdentity& front) { told.push_back(front.bundleId); });

    first->lose();
    EXPECT_TRUE(log.contains("workspace: the stand-in compositor went away; the keyset stays"))
        << log.all();
    EXPECT_EQ(followed->frontApplication().bundleId, "org.example.Editor");
    scheduler.advance(1s);

    // The same application in front after the restart is no change; what
    // the new workspace tells from then on is heard.
    next.push_back(std::make_unique<StandInWorkspace>("org.example.Editor"));
    StandInWorkspace* second = next.back().get();
    scheduler.advance(2s);
    EXPECT_TRUE(log.contains("workspace: the desktop answered after")) << log.all();
    EXPECT_TRUE(told.empty());
    second->bringToFront("org.example.Viewer");

    // Another application in front after a restart is told at once.
    second->lose();
    next.push_back(std::make_unique<StandInWorkspace>("org.example.Player"));
    scheduler.advance(1s);
    EXPECT_EQ(told, (std::vector<std::string>{"org.example.Viewer", "org.example.Player"}));
    EXPECT_EQ(followed->frontApplication().bundleId, "org.example.Player");
}

}  // namespace reconnecting_test
}  // namespace vnl::desktop
