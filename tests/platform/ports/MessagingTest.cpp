// Messages, requests and replies between a LocalPort and RemotePort handles.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/log/Log.h"
#include "platform/ports/PortDirectory.h"
#include "tests/platform/ports/PortFixture.h"

namespace vnl::ports {
namespace {

using namespace std::chrono_literals;

// Limits for the send and for the reply wait, which request takes as separate arguments.
constexpr Timeout kSend = 50ms;
constexpr Timeout kReply = 1s;

// The handler answers the payload reversed.
std::optional<Bytes> reversed(std::uint32_t, std::span<const std::uint8_t> payload) {
    // Reversing makes each reply depend on its own payload, so a reply matched to the wrong
    // request or cut short shows up.
    return Bytes(payload.rbegin(), payload.rend());
}

class MessagingTest : public PortFixture {
  protected:
    // A bare listening socket in the port folder, standing in for an owner
    // that misbehaves.
    int listenRaw(const std::string& name) {
        // The port folder must be locatable before a socket is bound in it. The socket is never
        // accepted from, so clients that connect stay pending in its backlog of 4.
        EXPECT_EQ(PortDirectory::locate(true).status, Status::Ok);
        const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, (portFolder() / name).c_str());
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener, 4), 0);
        return listener;
    }
};

TEST_F(MessagingTest, RequestIsAnsweredAndOneWayMessagesArriveOnTheLoop) {
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, Bytes>> received;
    std::atomic<bool> onLoopThread{true};
    auto local = open(
        "VNL_Tessel",
        [&](std::uint32_t code, std::span<const std::uint8_t> payload) -> std::optional<Bytes> {
            // This stays true only if every call to the handler ran on the executor's thread.
            onLoopThread = onLoopThread && executor.isCurrentThread();
            std::lock_guard lock(mutex);
            received.emplace_back(code, Bytes(payload.begin(), payload.end()));
            return bytesOf("reply");
        });
    auto remote = find("VNL_Tessel");
    ASSERT_TRUE(remote);

    // The request returns only after the handler has run, so it is the first entry. The two
    // one-way sends can return before they are handled, hence the wait for three entries.
    const auto reply = remote->request(fourCC("RqCC"), bytesOf("abc"), kSend, kReply);
    EXPECT_EQ(reply.status, Status::Ok);
    EXPECT_EQ(reply.bytes, bytesOf("reply"));

    EXPECT_EQ(remote->send(fourCC("VCtl"), bytesOf("one way"), kSend), Status::Ok);
    EXPECT_EQ(remote->send(fourCC("Stus"), {}, kSend), Status::Ok);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return received.size() == 3;
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(received[0], std::make_pair(fourCC("RqCC"), bytesOf("abc")));
    EXPECT_EQ(received[1], std::make_pair(fourCC("VCtl"), bytesOf("one way")));
    EXPECT_EQ(received[2], std::make_pair(fourCC("Stus"), Bytes()));
    EXPECT_TRUE(onLoopThread);
}

TEST_F(MessagingTest, AnEmptyReplyIsNotNoReply) {
    auto local = open("Answers", [](std::uint32_t code, std::span<const std::uint8_t>) {
        // An empty Bytes inside the optional is an answer; nullopt is no answer.
        return code == fourCC("Empt") ? std::optional<Bytes>(Bytes()) : std::nullopt;
    });
    auto remote = find("Answers");
    const auto empty = remote->request(fourCC("Empt"), {}, kSend, kReply);
    EXPECT_EQ(empty.status, Status::Ok);
    EXPECT_TRUE(empty.bytes.empty());
    const auto none = remote->request(fourCC("None"), {}, kSend, kReply);
    EXPECT_EQ(none.status, Status::NoReply);
    // A NoReply result leaves the handle usable.
    EXPECT_TRUE(remote->isValid());
}

TEST_F(MessagingTest, PayloadsLargerThanOnePacketTravelWholeUpToTheMaximum) {
    auto local = open("Big", reversed);
    auto remote = find("Big");
    // 300 KiB plus 7 spans several packets and ends off any round size. The i/251 term stops the
    // pattern repeating every 256 bytes, so a misplaced chunk changes the result.
    Bytes big(300 * 1024 + 7);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<std::uint8_t>(i * 31 + i / 251);
    }
    const auto reply = remote->request(fourCC("VAdK"), big, kSend, kReply);
    ASSERT_EQ(reply.status, Status::Ok);
    EXPECT_EQ(reply.bytes, Bytes(big.rbegin(), big.rend()));

    // One byte over the default maximum is refused with TooLarge.
    EXPECT_EQ(remote->send(fourCC("VAdK"), Bytes(kDefaultMaxPayload + 1), kSend), Status::TooLarge);
    // The handle is still good after a refused send.
    EXPECT_EQ(remote->request(fourCC("Ping"), bytesOf("ab"), kSend, kReply).bytes, bytesOf("ba"));
}

TEST_F(MessagingTest, OwnerDropsMessagesAboveItsMaximumAndAnswersNoReply) {
    std::atomic<int> handled{0};
    auto local = open(
        "Small",
        [&](std::uint32_t, std::span<const std::uint8_t> payload) -> std::optional<Bytes> {
            ++handled;
            return Bytes(payload.size() * 2, 0);  // replies twice the size
        },
        PortOptions{100 * 1024});
    auto remote = find("Small");
    log::Capture capture;
    // 102401 bytes are dropped before the handler runs, and the requester gets NoReply.
    EXPECT_EQ(remote->request(fourCC("VUpK"), Bytes(100 * 1024 + 1), kSend, kReply).status,
              Status::NoReply);
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(capture.contains("larger than 102400 bytes"));

    // Handled, but its reply would exceed the maximum: answered "no reply".
    EXPECT_EQ(remote->request(fourCC("VUpK"), Bytes(60 * 1024), kSend, kReply).status,
              Status::NoReply);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(remote->request(fourCC("VUpK"), Bytes(10), kSend, kReply).bytes.size(), 20u);
}

TEST_F(MessagingTest, ReplyTimeOutGivesNoReplyAndTheLateReplyIsNotTakenForTheNextOne) {
    std::mutex mutex;
    std::condition_variable wake;
    bool release = false;
    // Wait requests block the handler until release is set; other codes are echoed at once.
    auto local = open("Slow", [&](std::uint32_t code, std::span<const std::uint8_t> payload) {
        if (code == fourCC("Wait")) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return release; });
        }
        return std::optional<Bytes>(Bytes(payload.begin(), payload.end()));
    });
    auto remote = find("Slow");

    const auto start = std::chrono::steady_clock::now();
    // With a 100 ms reply limit, the request gives NoReply after at least 100 ms and well under a
    // second, while the handler is still blocked.
    const auto late = remote->request(fourCC("Wait"), bytesOf("late"), kSend, 100ms);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(late.status, Status::NoReply);
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 900ms);

    {
        std::lock_guard lock(mutex);
        release = true;
    }
    wake.notify_all();
    // Once released, the handler echoes "late" for the timed-out request. This request must still
    // get "next", so a late reply is discarded rather than taken for the newer request.
    const auto next = remote->request(fourCC("Echo"), bytesOf("next"), kSend, kReply);
    EXPECT_EQ(next.status, Status::Ok);
    EXPECT_EQ(next.bytes, bytesOf("next"));
}

TEST_F(MessagingTest, SendTimesOutWhileTheOwnerDoesNotRead) {
    // An owner that accepts nothing and reads nothing: its queue fills up.
    const int listener = listenRaw("Silent");

    auto remote = find("Silent");
    ASSERT_TRUE(remote);
    const Bytes packet(30000);  // one frame: a time-out leaves no message cut in two
    Status status = Status::Ok;
    auto failedAfter = std::chrono::steady_clock::duration::zero();
    // Sends continue until one times out, up to 1000 frames. failedAfter keeps the duration of the
    // last send, the one that failed, which must have waited about kSend.
    for (int i = 0; i < 1000 && status == Status::Ok; ++i) {
        const auto start = std::chrono::steady_clock::now();
        status = remote->send(fourCC("VDat"), packet, kSend);
        failedAfter = std::chrono::steady_clock::now() - start;
    }
    EXPECT_EQ(status, Status::TimedOut);
    EXPECT_GE(failedAfter, 50ms);
    EXPECT_LT(failedAfter, 500ms);
    // A timed-out send leaves the handle valid.
    EXPECT_TRUE(remote->isValid());

    // A request to it fails the same way, before any wait for a reply.
    EXPECT_EQ(remote->request(fourCC("VGlM"), packet, kSend, kReply).status, Status::TimedOut);
    close(listener);
}

TEST_F(MessagingTest, OwnerGoingAwayInvalidatesHandlesAndANewOwnerCanBeFound) {
    auto local = open("Agent", reversed);
    auto remote = find("Agent");
    ASSERT_TRUE(remote->isValid());

    // Closing the owner invalidates the handle without any call on it, and later sends, requests
    // and lookups report NoPort.
    local.reset();
    EXPECT_TRUE(eventually([&] { return !remote->isValid(); }));
    EXPECT_EQ(remote->send(fourCC("VEdO"), bytesOf("x"), kSend), Status::NoPort);
    EXPECT_EQ(remote->request(fourCC("VGlM"), {}, kSend, kReply).status, Status::NoPort);
    EXPECT_EQ(RemotePort::lookup("Agent").status, Status::NoPort);

    // A new owner of the same name is reached only through a new handle; the old handle stays
    // invalid.
    local = open("Agent", reversed);
    auto again = find("Agent");
    EXPECT_EQ(again->request(fourCC("VGlM"), bytesOf("12"), kSend, kReply).bytes, bytesOf("21"));
    EXPECT_FALSE(remote->isValid());
}

TEST_F(MessagingTest, OwnerHangingUpDuringARequestEndsTheWaitAtOnce) {
    // An owner that takes the request and closes without answering.
    const int listener = listenRaw("Crashy");
    // The raw owner accepts, reads one frame of up to 64 bytes and closes without replying.
    std::thread owner([&] {
        const int connection = accept(listener, nullptr, nullptr);
        std::uint8_t frame[64];
        recv(connection, frame, sizeof frame, 0);
        close(connection);
    });
    auto remote = find("Crashy");
    const auto start = std::chrono::steady_clock::now();
    // Although the reply limit is 5 s, the hang-up must end the wait with NoPort in under 2 s and
    // invalidate the handle.
    const auto reply = remote->request(fourCC("VWiP"), bytesOf("Viewer"), kSend, 5s);
    owner.join();
    EXPECT_EQ(reply.status, Status::NoPort);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(remote->isValid());
    close(listener);
}

TEST_F(MessagingTest, ThreadsSharingOneHandleEachGetTheirOwnReply) {
    auto local = open("Shared", reversed);
    auto remote = find("Shared");
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // Four threads send 50 requests each over one handle, with distinct payloads such as "2049#"
    // for t=2, i=49. Any reply that is not its own payload reversed counts as a mismatch.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const Bytes payload = bytesOf(std::to_string(t * 1000 + i) + "#");
                const auto reply = remote->request(fourCC("Echo"), payload, kSend, kReply);
                if (reply.status != Status::Ok ||
                    reply.bytes != Bytes(payload.rbegin(), payload.rend())) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, 0);
}

// The frame layout is a wire format other implementations (a Qt adapter, a
// test peer) must match: code, flags, sequence as little-endian 32-bit numbers.
TEST_F(MessagingTest, FramesAreLittleEndianCodeFlagsSequenceThenPayload) {
    auto local = open("Wire", [](std::uint32_t code, std::span<const std::uint8_t>) {
        return code == fourCC("Cnct") ? std::optional<Bytes>(Bytes{1, 0, 0, 0}) : std::nullopt;
    });
    // A raw client talks to the port without RemotePort, so the test sees the exact bytes on the
    // wire.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, (portFolder() / "Wire").c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    // The 12-byte header is the code, flags 1 and sequence 7. The expected reply carries the same
    // code and sequence, flags 2, and then the handler's four bytes.
    const std::uint8_t request[] = {0x74, 0x63, 0x6E, 0x43, 1, 0, 0, 0, 7, 0, 0, 0};
    ASSERT_EQ(send(fd, request, sizeof request, 0), static_cast<ssize_t>(sizeof request));
    std::uint8_t reply[64];
    const ssize_t n = recv(fd, reply, sizeof reply, 0);
    const Bytes expected = {0x74, 0x63, 0x6E, 0x43, 2, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0};
    // A failed recv returns -1, which is clamped to 0 so an empty buffer is compared and the test
    // fails.
    EXPECT_EQ(Bytes(reply, reply + std::max<ssize_t>(n, 0)), expected);
    close(fd);
}

}  // namespace
}  // namespace vnl::ports
