/*
 * Tests the run loop executor: posted tasks run in order on its own thread, dispatch runs inline
 * only when already on that thread, stop, join and start keep queued work, and run() drives the
 * loop on the caller's thread. Timers and readable-fd watches made through it call back on the
 * loop, and cancelling, destroying or replacing them ends the callbacks, even from inside the
 * callback. Most tests start the loop in SetUp and use onLoop to hand work to the loop thread and
 * wait for its result. A periodic timer and the two clocks are checked last.
 */
#include "platform/runloop/Executor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/runloop/ManualClock.h"
#include "platform/runloop/PeriodicTimer.h"
#include "platform/runloop/SteadyClock.h"
#include "tests/fixtures/Eventually.h"

namespace vnl::runloop {
namespace {

using namespace std::chrono_literals;

using test::eventually;

// Runs f on the loop and waits for it.
template <typename F>
auto onLoop(Executor& executor, F f) {
    // The future is taken before the task is moved, and the move-only packaged_task goes into a
    // shared_ptr so the lambda handed to post holds only a copyable pointer.
    std::packaged_task<decltype(f())()> task(std::move(f));
    auto result = task.get_future();
    auto shared = std::make_shared<decltype(task)>(std::move(task));
    executor.post([shared] { (*shared)(); });
    // Blocks the calling thread until the loop has run f and returns what f returned.
    return result.get();
}

class ExecutorTest : public ::testing::Test {
  protected:
    // Each fixture test begins with the loop thread already running.
    void SetUp() override { executor.start(); }
    Executor executor;
};

TEST_F(ExecutorTest, PostedTasksRunInOrderOnTheLoopThread) {
    std::vector<int> order;
    std::vector<bool> onLoopThread;
    for (int i = 0; i < 5; ++i) {
        executor.post([&, i] {
            order.push_back(i);
            onLoopThread.push_back(executor.isCurrentThread());
        });
    }
    // A no-op round trip acts as a barrier: tasks run in post order, so when it returns all five
    // tasks above have run and both vectors can be read without a race.
    onLoop(executor, [] { return 0; });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(onLoopThread, std::vector<bool>(5, true));
    // The test thread itself is never the loop thread.
    EXPECT_FALSE(executor.isCurrentThread());
}

TEST_F(ExecutorTest, DispatchRunsInlineOnlyOnTheLoopThread) {
    const auto innerOrder = onLoop(executor, [&] {
        std::vector<int> order;
        // On the loop thread dispatch runs the task at once, so 1 is pushed before 2; queued work
        // would have given {2, 1}.
        executor.dispatch([&] { order.push_back(1); });
        order.push_back(2);
        return order;
    });
    EXPECT_EQ(innerOrder, (std::vector<int>{1, 2}));

    std::promise<bool> ranOnLoop;
    // From the test thread dispatch cannot run inline; the promise reports that the task still ran
    // on the loop.
    executor.dispatch([&] { ranOnLoop.set_value(executor.isCurrentThread()); });
    EXPECT_TRUE(ranOnLoop.get_future().get());
}

TEST_F(ExecutorTest, StopsJoinsAndStartsAgainWithQueuedWorkKept) {
    executor.stop();
    executor.join();
    std::atomic<int> ran{0};
    // With the loop stopped and joined, the task is only queued; the 20 ms sleep shows it does not
    // run until start.
    executor.post([&] { ++ran; });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ran, 0);
    executor.start();
    EXPECT_TRUE(eventually([&] { return ran == 1; }));
}

TEST(ExecutorOnCallingThread, RunsUntilStopped) {
    Executor executor;
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    executor.post([&] {
        ranOn = std::this_thread::get_id();
        executor.stop();
    });
    // Returns only once the task calls stop, and the task ran on the thread that called run.
    executor.run();
    EXPECT_EQ(ranOn, caller);

    // A stop from another thread ends a run that has nothing to do.
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        executor.stop();
    });
    // Same executor, empty queue: this second run ends when the stopper thread's stop arrives
    // about 20 ms later.
    executor.run();
    stopper.join();
}

TEST_F(ExecutorTest, OneShotTimerFiresOnceAfterItsDelay) {
    std::atomic<int> fired{0};
    const auto started = std::chrono::steady_clock::now();
    std::atomic<std::chrono::steady_clock::time_point> firedAt{};
    // The returned Timer must be kept; a dropped one never fires.
    Timer timer = executor.startOneShot(30ms, [&] {
        firedAt = std::chrono::steady_clock::now();
        ++fired;
    });
    ASSERT_TRUE(eventually([&] { return fired == 1; }));
    // Measured from before the timer was started, so at least the full delay passed.
    EXPECT_GE(firedAt.load() - started, 30ms);
    // Another 50 ms with the count still at 1 shows a one-shot does not repeat.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fired, 1);
}

TEST_F(ExecutorTest, CancelledOrDestroyedTimersNeverFire) {
    // Long enough that a test thread descheduled on a busy machine still
    // cancels each timer before it is due, then waits past every due time.
    constexpr auto kDue = 250ms;
    std::atomic<int> fired{0};
    // Three ways to end a timer: cancel, the handle leaving its scope, and assigning an empty
    // Timer over it.
    Timer cancelled = executor.startOneShot(kDue, [&] { ++fired; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.active());
    {
        Timer dropped = executor.startRepeating(kDue, [&] { ++fired; });
    }
    Timer replaced = executor.startOneShot(kDue, [&] { ++fired; });
    replaced = Timer();
    std::this_thread::sleep_for(kDue + 150ms);
    EXPECT_EQ(fired, 0);
}

TEST_F(ExecutorTest, RepeatingTimerTicksUntilCancelledFromAnotherThread) {
    std::atomic<int> ticks{0};
    Timer timer = executor.startRepeating(2ms, [&] {
        ++ticks;
        std::this_thread::sleep_for(1ms);  // widen the window for a racing cancel
    });
    ASSERT_TRUE(eventually([&] { return ticks >= 5; }));
    timer.cancel();
    // Read after cancel returns, so any tick counted later would have started after the cancel.
    const int atCancel = ticks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(ticks, atCancel);
}

TEST_F(ExecutorTest, TimerCanCancelItselfFromItsCallback) {
    std::atomic<int> ticks{0};
    Timer timer;
    onLoop(executor, [&] {
        // Assigned on the loop thread, the thread where the callback later cancels this same
        // Timer; the 40 ms wait expects exactly three ticks.
        timer = executor.startRepeating(1ms, [&] {
            if (++ticks == 3) {
                timer.cancel();
            }
        });
        return 0;
    });
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(ticks, 3);
    onLoop(executor, [&] {
        // The Timer is dropped on the loop thread, where its callback used it.
        timer = Timer();
        return 0;
    });
}

class Pipe {
  public:
    // A non-blocking read end lets takeOne return false on an empty pipe instead of waiting.
    Pipe() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0); }
    ~Pipe() {
        close(fds_[0]);
        close(fds_[1]);
    }
    int readEnd() const { return fds_[0]; }
    void put(int bytes) {
        std::vector<char> data(bytes, 'x');
        ASSERT_EQ(write(fds_[1], data.data(), data.size()), bytes);
    }
    bool takeOne() {
        char c;
        return read(fds_[0], &c, 1) == 1;
    }

  private:
    int fds_[2];
};

TEST_F(ExecutorTest, WatchCallsBackWhileDataRemains) {
    Pipe pipe;
    std::atomic<int> reads{0};
    std::atomic<bool> onLoopThread{true};
    auto watch = executor.watchReadable(pipe.readEnd(), [&] {
        // Stays true only if every call ran on the loop thread.
        onLoopThread = onLoopThread && executor.isCurrentThread();
        if (pipe.takeOne()) {
            ++reads;
        }
    });
    pipe.put(3);  // one byte per call: level-triggered, three calls
    EXPECT_TRUE(eventually([&] { return reads == 3; }));
    EXPECT_TRUE(onLoopThread);
}

TEST_F(ExecutorTest, DestroyedWatchNeverCallsAgain) {
    Pipe pipe;
    std::atomic<int> calls{0};
    auto watch = executor.watchReadable(pipe.readEnd(), [&] {
        ++calls;
        pipe.takeOne();
    });
    pipe.put(1);
    ASSERT_TRUE(eventually([&] { return calls == 1; }));
    // Ending the watch from the test thread; the next byte goes unseen for 30 ms.
    watch.reset();
    pipe.put(1);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(calls, 1);
}

TEST_F(ExecutorTest, WatchMayEndItselfInItsCallbackAndTheFdCanBeWatchedAgain) {
    Pipe pipe;
    std::atomic<int> calls{0};
    std::unique_ptr<FdWatcher::Watch> watch;
    onLoop(executor, [&] {
        watch = executor.watchReadable(pipe.readEnd(), [&] {
            ++calls;
            watch.reset();  // leaves the byte unread
        });
        return 0;
    });
    pipe.put(1);
    ASSERT_TRUE(eventually([&] { return calls == 1; }));
    std::this_thread::sleep_for(20ms);
    // The byte is still unread, yet the watch that ended itself is not called again.
    EXPECT_EQ(calls, 1);

    std::atomic<bool> seenAgain{false};
    // The same fd can be watched anew; the byte left in the pipe wakes this watch.
    auto second = executor.watchReadable(pipe.readEnd(), [&] {
        pipe.takeOne();
        seenAgain = true;
    });
    EXPECT_TRUE(eventually([&] { return seenAgain.load(); }));
}

// A periodic timer keeps ticking without being set again, stops when told
// (nothing is left to come from before) and starts again with a new first tick.
TEST_F(ExecutorTest, APeriodicTimerTicksStopsAndStartsAgain) {
    std::atomic<int> ticks{0};
    // The timer is made, started, stopped and destroyed only on the loop thread, through onLoop.
    auto timer = onLoop(executor, [&] {
        return std::make_unique<PeriodicTimer>(executor, 2ms, [&] { ++ticks; });
    });
    ASSERT_TRUE(timer->valid());
    onLoop(executor, [&] {
        // First tick 1 ms from now, then every 2 ms without being armed again.
        timer->start(std::chrono::steady_clock::now() + 1ms);
        return 0;
    });
    EXPECT_TRUE(eventually([&] { return ticks >= 5; })) << "one arming, many ticks";
    const int atStop = onLoop(executor, [&] {
        timer->stop();
        return ticks.load();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, atStop);
    EXPECT_FALSE(timer->running());

    onLoop(executor, [&] {
        timer->start(std::chrono::steady_clock::now() + 1ms);
        return 0;
    });
    EXPECT_TRUE(eventually([&] { return ticks >= atStop + 2; }));
    onLoop(executor, [&] {
        timer.reset();
        return 0;
    });
}

TEST(ClockTest, ManualClockMovesOnlyForwardAndOnlyWhenAdvanced) {
    ManualClock clock;
    const auto start = clock.now();
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(clock.now(), start);
    clock.advance(25ms);
    EXPECT_EQ(clock.now() - start, 25ms);
    // A negative advance leaves the clock where it was: still 25 ms past start.
    clock.advance(-10ms);
    EXPECT_EQ(clock.now() - start, 25ms);
}

TEST(ClockTest, SteadyClockFollowsTheSystemSteadyClock) {
    SteadyClock clock;
    const auto before = std::chrono::steady_clock::now();
    const auto now = clock.now();
    // The clock's reading lies between two readings of the system steady clock taken around it.
    EXPECT_GE(now, before);
    EXPECT_LE(now, std::chrono::steady_clock::now());
}

}  // namespace
}  // namespace vnl::runloop
