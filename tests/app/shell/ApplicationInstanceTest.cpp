// One TesselQV per user, as a start meets the one before: a running one is
// asked to come to the front and the start ends with its work done; one
// that is quitting is waited for, and the start runs once it has ended; one
// that quits and never ends makes the start give up, which it says and
// reports as a failure.

#include "app/shell/ApplicationInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/log/Log.h"
#include "tests/platform/ports/PortFixture.h"

namespace vnl::shell::test {
namespace {

using namespace std::chrono_literals;
using ports::Bytes;

// Long enough for any start to see the name taken several times over.
constexpr auto kLongWait = 60s;

class ApplicationInstanceTest : public ports::PortFixture {
  protected:
    // The port of the TesselQV that runs already; it counts the asks to
    // come to the front.
    std::unique_ptr<ports::LocalPort> runningOne() {
        return open(ApplicationInstance::kPortName, [this](std::uint32_t code, auto) {
            if (code != ApplicationInstance::kComeToFront) {
                return std::optional<Bytes>();
            }
            ++askedToFront_;
            return std::optional<Bytes>(Bytes());
        });
    }

    std::atomic<int> askedToFront_ = 0;
};

TEST_F(ApplicationInstanceTest, AStartWithNoneRunningRunsAndGuards) {
    const auto claimed = ApplicationInstance::claim(executor, kLongWait);
    ASSERT_TRUE(claimed.instance);
    EXPECT_TRUE(claimed.instance->guards());
    EXPECT_FALSE(claimed.gaveUp);
}

TEST_F(ApplicationInstanceTest, AStartBesideARunningOneBringsItToTheFrontAndEndsWithItsWorkDone) {
    const auto running = runningOne();
    log::Capture log;
    const auto claimed = ApplicationInstance::claim(executor, kLongWait);
    EXPECT_FALSE(claimed.instance);
    EXPECT_FALSE(claimed.gaveUp);
    EXPECT_EQ(askedToFront_, 1);
    EXPECT_TRUE(log.contains("TesselQV already runs for this user: it was brought to the front"));
}

TEST_F(ApplicationInstanceTest, AStartWhileTheLastOneQuitsRunsOnceItHasEnded) {
    auto quitting = runningOne();
    quitting->stopAccepting();
    std::thread ends([&] {
        std::this_thread::sleep_for(300ms);
        quitting.reset();
    });
    log::Capture log;
    const auto claimed = ApplicationInstance::claim(executor, kLongWait);
    ends.join();
    EXPECT_TRUE(claimed.instance);
    EXPECT_FALSE(claimed.gaveUp);
    EXPECT_TRUE(log.contains("TesselQV is still quitting for this user: this start waits"));
}

TEST_F(ApplicationInstanceTest, AStartThatAQuittingOneNeverMakesRoomForGivesUp) {
    const auto quitting = runningOne();
    quitting->stopAccepting();
    log::Capture log;
    const auto claimed = ApplicationInstance::claim(executor, 200ms);
    EXPECT_FALSE(claimed.instance);
    EXPECT_TRUE(claimed.gaveUp);
    EXPECT_TRUE(log.contains("the quitting TesselQV did not end within")) << log.all();
    EXPECT_EQ(askedToFront_, 0);
}

}  // namespace
}  // namespace vnl::shell::test
