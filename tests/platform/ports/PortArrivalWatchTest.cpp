// The port folder's notices: a watch hears each time the port it waits for
// is made (again after its owner went), and nothing of other ports.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ports/PortArrivalWatch.h"
#include "tests/platform/ports/PortFixture.h"

namespace port_arrival_watch_test {

using namespace std::chrono_literals;
using vnl::ports::PortArrivalWatch;

// Long enough for a notice on the loop, had there been one.
constexpr auto kQuiet = 300ms;

class PortArrivalWatchTest : public vnl::ports::PortFixture {
  protected:
    std::unique_ptr<vnl::ports::LocalPort> open(std::string_view name) {
        return PortFixture::open(name, [](std::uint32_t, std::span<const std::uint8_t>) {
            return std::optional<vnl::ports::Bytes>();
        });
    }
};

TEST_F(PortArrivalWatchTest, TellsEachTimeItsPortIsMadeAndOfNoOtherPort) {
    std::atomic<int> arrivals{0};
    auto watch = PortArrivalWatch::create("awaited", executor, [&] { ++arrivals; });
    ASSERT_NE(watch, nullptr);

    auto other = open("other");
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(arrivals, 0) << "told of another port";

    auto awaited = open("awaited");
    ASSERT_TRUE(vnl::test::eventually([&] { return arrivals == 1; }));
    awaited.reset();
    awaited = open("awaited");
    EXPECT_TRUE(vnl::test::eventually([&] { return arrivals == 2; }))
        << "the port made again after its owner went";
    EXPECT_TRUE(watch->watching());
}

TEST_F(PortArrivalWatchTest, RefusesANameThatIsNoPortName) {
    EXPECT_EQ(PortArrivalWatch::create("../awaited", executor, [] {}), nullptr);
}

}  // namespace port_arrival_watch_test
