// A MIDI client's search for a server, on a private port folder: quiet while
// no server's port appears (a few looks after it starts, then none), a look
// at once when the port appears, and looks on while a server is there that
// does not answer yet.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/midi/ServerControl.h"
#include "platform/midi/ServerSearch.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/RunOn.h"
#include "tests/platform/ports/PortFixture.h"

namespace server_search_test {

using namespace std::chrono_literals;
using vnl::midi::ServerSearch;
using vnl::midi::Status;

constexpr int kLooksAtStart = 1 + ServerSearch::kLooksAfterNotice;
// Past the longest wait between looks: a look due would have come.
constexpr auto kQuiet = ServerSearch::kLongestWait * 2;
constexpr auto kPatience = vnl::test::kEventBound;

class ServerSearchTest : public vnl::ports::PortFixture {
  protected:
    // A search whose attempts answer `answer` and are counted.
    std::unique_ptr<ServerSearch> startSearch() {
        auto search = std::make_unique<ServerSearch>(executor, [this] {
            ++looks;
            const Status given = answer.load();
            joins += given == Status::Ok;
            return given;
        });
        vnl::test::runOn(executor, [&] { search->start(); });
        return search;
    }
    std::unique_ptr<vnl::ports::LocalPort> serverPort() {
        return open(vnl::midi::kServerPortName,
                    [](std::uint32_t, std::span<const std::uint8_t>) {
                        return std::optional<vnl::ports::Bytes>();
                    });
    }

    std::atomic<int> looks{0};
    std::atomic<int> joins{0};
    std::atomic<Status> answer{Status::NoServer};
};

TEST_F(ServerSearchTest, WaitsQuietlyForTheServersPortAndJoinsWhenItAppears) {
    auto search = startSearch();
    ASSERT_TRUE(vnl::test::eventually([&] { return looks == kLooksAtStart; }, kPatience));
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(looks, kLooksAtStart) << "looked again with no server's port in sight";

    answer = Status::Ok;
    auto port = serverPort();
    ASSERT_TRUE(vnl::test::eventually([&] { return joins == 1; }, kPatience));
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(looks, kLooksAtStart + 1) << "looked on after joining";
}

TEST_F(ServerSearchTest, LooksOnWhileAServerIsThereThatDoesNotAnswer) {
    answer = Status::Timeout;
    auto search = startSearch();
    ASSERT_TRUE(vnl::test::eventually([&] { return looks > kLooksAtStart + 2; }, kPatience));
    answer = Status::Ok;
    ASSERT_TRUE(vnl::test::eventually([&] { return joins == 1; }, kPatience));
    const int joinedAt = looks;
    std::this_thread::sleep_for(kQuiet);
    EXPECT_EQ(looks, joinedAt) << "looked on after joining";
}

}  // namespace server_search_test
