/*
 * Drives VNLMasterTimer by hand, with a ManualClock and direct TimerTask calls, to check how it
 * picks and runs its clients. Covered are the order of due clients, the interval rule, auto versus
 * triggered registration, self-removal during a walk, single registration and removal on
 * destruction, and a throwing client. The tests also check NextTick scheduling and sleeping, and
 * running on an executor thread. Recording wraps either client base so that every run appends its
 * name to a log shared by the test.
 */
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerAutoClient.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualClock.h"
#include "platform/runloop/SteadyClock.h"

namespace {

using namespace std::chrono_literals;
using Clock = vnl::runloop::ManualClock;

// Records its runs in a shared log; an optional action runs inside the work.
template <typename Base>
class Recording : public Base {
  public:
    // log_ is a reference, so the log vector must outlive the client.
    Recording(VNLMasterTimer& timer, std::string name, double interval,
              std::vector<std::string>& log)
        : Base(&timer, interval), name_(std::move(name)), log_(log) {}
    // The name is logged before the action runs, so a client that throws or removes itself is
    // still recorded.
    void TimerWorkTask(void*) override {
        log_.push_back(name_);
        if (action) {
            action();
        }
    }
    std::function<void()> action;

  private:
    std::string name_;
    std::vector<std::string>& log_;
};

using Auto = Recording<VNLMasterTimerAutoClient>;
using Triggered = Recording<VNLMasterTimerTriggeredClient>;

class MasterTimerTest : public ::testing::Test {
  protected:
    // The clock stands well away from zero so that nothing depends on its epoch.
    Clock clock{Clock::TimePoint(1000s)};
    // With a null executor the tests drive the timer themselves by calling tick().
    VNLMasterTimer timer{VNLMasterTimer::kDriverPeriod, nullptr, clock};
    std::vector<std::string> log;

    void tick() { timer.TimerTask(); }
    // duration_cast truncates toward zero when the seconds become clock units.
    void advance(double seconds) {
        clock.advance(
            std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds)));
    }
};

// Three clients due at once run in reverse order of registration.
TEST_F(MasterTimerTest, DueClientsRunMostRecentlyRegisteredFirst) {
    Auto a(timer, "A", 0.025, log), b(timer, "B", 0.025, log), c(timer, "C", 0.025, log);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
}

// The interval counts from the last run. After the run at the start, the fourth tick of 1/120 s,
// about 0.0333 s later, is the first due; then advancing exactly 0.025 s runs it again.
TEST_F(MasterTimerTest, AClientRunsAtTheFirstTickAtOrAfterItsInterval) {
    Auto io(timer, "io", 0.025, log);
    tick();  // an auto client is due at once
    ASSERT_EQ(log.size(), 1u);

    // Ticks of 1/120 s: 3 periods fall just short of 0.025 s, so the fourth runs it.
    for (int i = 1; i <= 3; ++i) {
        advance(VNLMasterTimer::kDriverPeriod);
        tick();
        EXPECT_EQ(log.size(), 1u) << "tick " << i;
    }
    advance(VNLMasterTimer::kDriverPeriod);
    tick();
    EXPECT_EQ(log.size(), 2u);

    // Exactly on the interval counts as due.
    advance(0.025);
    tick();
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(MasterTimerTest, ATriggeredClientFirstRunsOneIntervalAfterItIsAdded) {
    Triggered t(timer, "T", 0.1, log);
    tick();
    EXPECT_TRUE(log.empty()) << "not registered yet";

    t.AddToMasterTimer();
    tick();
    advance(0.099);
    tick();
    EXPECT_TRUE(log.empty());
    advance(0.001);
    tick();
    EXPECT_EQ(log.size(), 1u);

    t.RemoveFromMasterTimer();
    advance(1.0);
    tick();
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(timer.ClientCount(), 0u);
}

// B removes itself during its run, and A, registered before it, still runs later in the same walk;
// the next walk has only C and A.
TEST_F(MasterTimerTest, AClientRemovingItselfDoesNotStopEarlierClients) {
    Auto a(timer, "A", 0.025, log);
    Triggered b(timer, "B", 0.025, log);
    b.AddToMasterTimer();
    b.action = [&] { b.RemoveFromMasterTimer(); };
    Auto c(timer, "C", 0.025, log);
    advance(0.025);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    advance(0.025);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A", "C", "A"}));
}

// A second AddToMasterTimer does not add a second entry, and destroying an auto client removes it,
// so only T runs.
TEST_F(MasterTimerTest, RegistrationIsOnceAndEndsWithTheClient) {
    Triggered t(timer, "T", 0.025, log);
    t.AddToMasterTimer();
    t.AddToMasterTimer();
    EXPECT_EQ(timer.ClientCount(), 1u);
    {
        Auto gone(timer, "gone", 0.025, log);
        EXPECT_EQ(timer.ClientCount(), 2u);
    }
    EXPECT_EQ(timer.ClientCount(), 1u);
    advance(0.025);
    tick();
    EXPECT_EQ(log, std::vector<std::string>{"T"});
}

// X, registered last, runs first and throws, which ends the walk before A without the exception
// leaving tick(). On the next tick at the same clock time A is still due, while X is not, since
// its 0.025 s has not passed.
TEST_F(MasterTimerTest, AThrowingClientEndsTheWalkAndTheRestRunNextTick) {
    Auto a(timer, "A", 0.025, log);
    Auto thrower(timer, "X", 0.025, log);
    bool throwNow = true;
    thrower.action = [&] {
        if (throwNow) {
            throwNow = false;
            throw std::runtime_error("client failure");
        }
    };
    tick();
    EXPECT_EQ(log, std::vector<std::string>{"X"});
    tick();  // A was not reached; it is still due
    EXPECT_EQ(log, (std::vector<std::string>{"X", "A"}));
}

// ---- Sleeping while no client needs a tick -----------------------------------

// A client that wants every tick, or none while it has nothing to do.
class OnDemand : public Recording<VNLMasterTimerTriggeredClient> {
  public:
    using Recording::Recording;
    // While busy it reports its own last run time, so it is due at every tick; while idle,
    // infinity lets the timer sleep.
    double NextRunTime() override { return busy ? lastRun_ : kIdle; }
    bool TimeToExecute() override { return busy; }
    // busy is set before the wake, so the timer sees a due client when it re-arms.
    void start() {
        busy = true;
        WakeMasterTimer();
    }
    bool busy = false;
    static constexpr double kIdle = std::numeric_limits<double>::infinity();
};

class MasterTimerScheduleTest : public MasterTimerTest {
  protected:
    // Moves the clock to the tick the timer set and ticks; false when it
    // sleeps.
    bool nextTick() {
        // An empty NextTick means the timer is asleep with no tick set.
        const auto next = timer.NextTick();
        if (!next) {
            return false;
        }
        clock.advance(*next - clock.now());
        tick();
        return true;
    }
    // This dereferences NextTick, so it needs an armed timer.
    double secondsUntilNextTick() const {
        return std::chrono::duration<double>(*timer.NextTick() - clock.now()).count();
    }
};

// A 0.4 s client's next tick lands on the period grid, at 0.4 s or less than one period after it.
TEST_F(MasterTimerScheduleTest, TheTimerSleepsUntilTheTickAtOrAfterTheEarliestDueRun) {
    EXPECT_FALSE(timer.NextTick()) << "no client: no tick";
    Triggered slow(timer, "slow", 0.4, log);
    slow.AddToMasterTimer();
    const double untilDue = secondsUntilNextTick();
    EXPECT_GE(untilDue, 0.4);
    EXPECT_LT(untilDue, 0.4 + VNLMasterTimer::kDriverPeriod);
    ASSERT_TRUE(nextTick());
    EXPECT_EQ(log, std::vector<std::string>{"slow"}) << "the one tick in 0.4 s runs it";

    // A sooner client brings the next tick forward; the grid stays.
    Auto soon(timer, "soon", 1.0, log);
    // An auto client is due at once, yet the next tick is still one period ahead, not now.
    EXPECT_NEAR(secondsUntilNextTick(), VNLMasterTimer::kDriverPeriod, 1e-9);
    ASSERT_TRUE(nextTick());
    EXPECT_EQ(log, (std::vector<std::string>{"slow", "soon"}));
}

// Registered but idle, the client sets no tick. Busy, it runs 100 ticks without any re-arming;
// idle again, one tick already set still fires, then the timer sleeps even 60 s later.
TEST_F(MasterTimerScheduleTest, AClientDueEveryTickKeepsTheTimerArmedOnceAndIdleLetsItSleep) {
    OnDemand busy(timer, "busy", 0, log);
    busy.AddToMasterTimer();
    EXPECT_FALSE(timer.NextTick()) << "registered, but nothing to do";

    busy.start();
    const std::size_t armed = timer.ArmCount();
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(nextTick());
    }
    EXPECT_EQ(log.size(), 100u);
    EXPECT_EQ(timer.ArmCount(), armed) << "a periodic tick needs no setting per tick";

    busy.busy = false;
    ASSERT_TRUE(nextTick());
    EXPECT_FALSE(timer.NextTick());
    advance(60.0);
    EXPECT_FALSE(timer.NextTick());
}

// The timer and client are built and destroyed on the executor thread, and the client's first run
// reports whether it is on that thread.
TEST(MasterTimerOnExecutor, TicksOnTheExecutorThread) {
    vnl::runloop::Executor executor;
    vnl::runloop::SteadyClock clock;
    std::vector<std::string> log;
    std::promise<bool> ranOnLoop;
    executor.start();
    {
        std::unique_ptr<VNLMasterTimer> timer;
        std::unique_ptr<Auto> client;
        std::promise<void> built;
        executor.post([&] {
            timer =
                std::make_unique<VNLMasterTimer>(VNLMasterTimer::kDriverPeriod, &executor, clock);
            client = std::make_unique<Auto>(*timer, "io", 0.025, log);
            // once keeps the promise from being set twice while the client keeps running every
            // 0.025 s.
            client->action = [&, once = true]() mutable {
                if (once) {
                    once = false;
                    ranOnLoop.set_value(executor.isCurrentThread());
                }
            };
            built.set_value();
        });
        built.get_future().wait();
        auto ran = ranOnLoop.get_future();
        ASSERT_EQ(ran.wait_for(2s), std::future_status::ready);
        EXPECT_TRUE(ran.get());
        std::promise<void> destroyed;
        // The client is reset before the timer, since its destruction removes it from the timer.
        executor.post([&] {
            client.reset();
            timer.reset();
            destroyed.set_value();
        });
        destroyed.get_future().wait();
    }
    executor.stop();
    executor.join();
}

}  // namespace
