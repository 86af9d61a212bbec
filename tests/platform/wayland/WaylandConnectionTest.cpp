// The connection to a compositor never waits past its deadline.

#include <gtest/gtest.h>

#include "platform/wayland/WaylandConnection.h"
#include "tests/fixtures/wayland/SilentCompositor.h"

namespace vnl::wayland {
namespace {

TEST(WaylandConnection, ACompositorThatNeverAnswersIsGivenUpAfterTheDeadline) {
    test::SilentCompositor silent;
    std::string whyNot;
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(WaylandConnection::open(silent.path(), whyNot), nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              WaylandConnection::kRoundTripDeadline * 5);
    EXPECT_NE(whyNot.find("did not list its globals"), std::string::npos) << whyNot;
}

TEST(WaylandConnection, NoSocketSaysWhere) {
    std::string whyNot;
    EXPECT_EQ(WaylandConnection::open("/nonexistent/wayland-0", whyNot), nullptr);
    EXPECT_NE(whyNot.find("/nonexistent/wayland-0"), std::string::npos) << whyNot;
}

}  // namespace
}  // namespace vnl::wayland
