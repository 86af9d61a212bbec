// A port holds only a few messages of several frames while they arrive, over
// all of its connections together: clients that start large messages and
// never finish them cannot make it hold the maximum payload each.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/ports/Frame.h"
#include "tests/platform/ports/PortFixture.h"

namespace vnl::ports {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kCode = fourCC("Big!");

class UnfinishedMessagesTest : public PortFixture {
  protected:
    ~UnfinishedMessagesTest() override {
        for (int fd : raw_)
            close(fd);
    }
    // A client that speaks frames by hand.
    int connectRaw(const std::string& name) {
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (portFolder() / name).c_str());
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        raw_.push_back(fd);
        return fd;
    }
    static void sendFrame(int fd, std::uint32_t flags, std::size_t size) {
        Bytes frame(kFrameHeaderSize + size, 0x55);
        encodeFrameHeader({kCode, flags, 1}, frame.data());
        EXPECT_EQ(send(fd, frame.data(), frame.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(frame.size()));
    }
    // A message of two frames.
    void sendWhole(int fd) {
        sendFrame(fd, frame_flags::kMore, 1000);
        sendFrame(fd, 0, 1000);
    }

    std::vector<int> raw_;
};

TEST_F(UnfinishedMessagesTest, AFewUnfinishedMessagesAreHeldForAllConnectionsTogether) {
    std::atomic<int> complete{0};
    auto port = open("Crowded", [&](std::uint32_t, std::span<const std::uint8_t> payload) {
        if (payload.size() == 2000)
            ++complete;
        return std::optional<Bytes>{};
    });
    std::vector<int> crowd;
    for (std::size_t i = 0; i < LocalPort::kMaxUnfinishedMessages; ++i) {
        crowd.push_back(connectRaw("Crowded"));
        sendFrame(crowd.back(), frame_flags::kMore, 1000);
    }
    // Let the port read the crowd's first frames before the next client comes.
    std::this_thread::sleep_for(300ms);

    log::Capture capture;
    sendWhole(connectRaw("Crowded"));
    EXPECT_TRUE(eventually([&] { return capture.contains("unfinished large messages"); }))
        << capture.all();
    EXPECT_EQ(complete, 0);

    // One of the crowd finishes its message: room for the next client's.
    sendFrame(crowd.front(), 0, 1000);
    EXPECT_TRUE(eventually([&] { return complete == 1; }));
    sendWhole(connectRaw("Crowded"));
    EXPECT_TRUE(eventually([&] { return complete == 2; }));
}

}  // namespace
}  // namespace vnl::ports
