// The agent's work that reaches into other applications, handed to its
// accessibility worker, against an application whose window list never
// comes until the test lets it (as a stuck helper's): requests behind it are
// answered by their own deadlines, and what may wait is bounded.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "TesselBackgrounder/AccessibilityWorker.h"
#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/RunOn.h"

namespace accessibility_worker_test {

using namespace std::chrono_literals;
namespace message = vnl::common::message;
using Bytes = vnl::ports::Bytes;

constexpr pid_t kEditorPid = 4242;
constexpr auto kPatience = vnl::test::kEventBound;

// Every window list waits until the test lets them all through.
class HeldAccessibility : public vnl::ax::Accessibility {
  public:
    // Each call counts itself as waiting and wakes any other waiters, then blocks until let() is
    // called. It still returns no list after release, so a request that reached it ends with an
    // empty reply, never a window.
    std::optional<vnl::ax::ElementList> windows(pid_t) override {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return let_; });
        --waiting_;
        return std::nullopt;
    }
    // The deadline is only stored and handed back; windows() never looks at it, so a blocked call
    // outlasts any deadline set here.
    void setDeadline(std::optional<TimePoint> deadline) override { deadline_ = deadline; }
    std::optional<TimePoint> deadline() const override { return deadline_; }
    std::unique_ptr<Observation> observe(pid_t, std::function<void()>) override { return {}; }
    void deliverChanges() override {}

    // Tests poll this so that later messages are sent only after the first request is surely
    // blocked inside the application.
    bool held() {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }
    // The release is permanent: once set, every blocked call and every later one returns at once.
    void let() {
        std::lock_guard lock(mutex_);
        let_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool let_ = false;
    std::optional<TimePoint> deadline_;
};

// What one message was answered, once it was.
struct Answered {
    // Set exactly once, by the reply callback the agent is given.
    std::promise<std::optional<Bytes>> reply;
    // Shared, so done() can be checked and get() still called afterwards on the same result.
    std::shared_future<std::optional<Bytes>> got = reply.get_future().share();
    // A zero wait only looks at readiness and never blocks the test.
    bool done() const { return got.wait_for(0s) == std::future_status::ready; }
};

class AccessibilityWorkerTest : public ::testing::Test {
  protected:
    // The executor runs before runOn needs it. The agent is built on the executor's thread, with
    // kEditorPid as the application in front.
    AccessibilityWorkerTest() {
        executor_.start();
        workspace_.bringToFront({.bundleId = "com.example.editor", .pid = kEditorPid});
        vnl::test::runOn(executor_, [this] {
            agent_ = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
                executor_, clock_, &ax_, workspace_, pointer_, nullptr, nullptr});
            return 0;
        });
    }
    // The release comes first, so a window list still blocked in the worker returns before the
    // agent is destroyed on its thread; only then is the executor stopped and joined.
    ~AccessibilityWorkerTest() override {
        ax_.let();
        vnl::test::runOn(executor_, [this] {
            agent_.reset();
            return 0;
        });
        executor_.stop();
        executor_.join();
    }

    // Hands the message to the agent as its port does.
    template <class Record>
    std::shared_ptr<Answered> send(std::uint32_t code, Record record) {
        // Shared with the callback, which may run on another thread after send returns. The
        // by-reference capture relies on runOn waiting for the lambda to finish.
        auto answered = std::make_shared<Answered>();
        const auto payload = record.Serialize();
        vnl::test::runOn(executor_, [&] {
            agent_->MessageCallback(code, payload, [answered](std::optional<Bytes> reply) {
                answered->reply.set_value(std::move(reply));
            });
            return 0;
        });
        return answered;
    }
    std::shared_ptr<Answered> askForWindow() {
        return send(message::kWindowPosition, vnl::common::SWindowRequestSpec("Viewer", true));
    }

    vnl::runloop::Executor executor_;
    vnl::runloop::SteadyClock clock_;
    HeldAccessibility ax_;
    vnl::workspace::FakeWorkspace workspace_;
    vnl::events::RecordingEventSink pointer_;
    std::unique_ptr<CVNL_UserSpaceDriver> agent_;
};

// The element request queued behind the stuck one is answered empty within kPatience. The pointer
// request needs no accessibility, so it is checked as done right after send, with no wait.
TEST_F(AccessibilityWorkerTest, ARequestBehindAStuckOneIsAnsweredByItsOwnDeadline) {
    auto stuck = askForWindow();
    ASSERT_TRUE(vnl::test::eventually([&] { return ax_.held(); }, kPatience));
    auto behind = send(message::kElementValue, vnl::common::SOneIntSpec(5));
    ASSERT_EQ(behind->got.wait_for(kPatience), std::future_status::ready);
    EXPECT_FALSE(behind->got.get());
    EXPECT_FALSE(stuck->done());
    auto pointer = send(message::kGlobalMouse, vnl::common::SOneIntSpec(0));
    EXPECT_TRUE(pointer->done() && pointer->got.get());

    ax_.let();
    ASSERT_EQ(stuck->got.wait_for(kPatience), std::future_status::ready);
    EXPECT_FALSE(stuck->got.get());
}

// With one request held, exactly kMaxWaiting presses can queue. One more is refused at once and
// logged, and the logged count of 32 must equal the number already waiting.
TEST_F(AccessibilityWorkerTest, WorkBeyondWhatMayWaitIsDroppedAndCounted) {
    vnl::log::Capture log;
    auto stuck = askForWindow();
    ASSERT_TRUE(vnl::test::eventually([&] { return ax_.held(); }, kPatience));
    std::vector<std::shared_ptr<Answered>> waiting;
    for (std::size_t i = 0; i < AccessibilityWorker::kMaxWaiting; ++i)
        waiting.push_back(send(message::kPressButton, vnl::common::SOneIntSpec(5)));
    for (const auto& press : waiting)
        EXPECT_FALSE(press->done());

    auto refused = askForWindow();
    EXPECT_TRUE(refused->done()) << "refused at once";
    EXPECT_FALSE(refused->got.get());
    EXPECT_TRUE(log.contains("agent: 1 accessibility message(s) from the driver dropped (32 "
                             "waited already behind a slow application)"))
        << log.all();

    // What waited is done, in order, once the application answers.
    ax_.let();
    // Each queued press completes once the held call returns, showing none was lost while it
    // waited.
    for (const auto& press : waiting)
        EXPECT_EQ(press->got.wait_for(kPatience), std::future_status::ready);
}

}  // namespace accessibility_worker_test
