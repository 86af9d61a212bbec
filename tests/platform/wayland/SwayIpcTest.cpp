// A question to sway's IPC against peers that answer wrongly, too much, or
// never: each is refused with its reason, and none holds the caller past
// the deadline.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/wayland/SwayIpc.h"
#include "tests/fixtures/wayland/SilentCompositor.h"

namespace vnl::wayland {
namespace SwayIpcTest {

using Clock = std::chrono::steady_clock;

std::string frame(std::string_view magic, std::uint32_t length, std::uint32_t type,
                  std::string_view payload) {
    std::string bytes(magic);
    bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
    bytes.append(reinterpret_cast<const char*>(&type), sizeof type);
    bytes.append(payload);
    return bytes;
}

// Takes one connection, reads the question, and writes the answer given.
class OneAnswer {
  public:
    explicit OneAnswer(std::string answer) : path_(folder_ + "/ipc") {
        std::filesystem::create_directories(folder_);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 1) != 0) {
            ADD_FAILURE() << "no socket at " << path_;
        }
        thread_ = std::thread([this, answer = std::move(answer)] {
            const int peer = accept(listener_, nullptr, nullptr);
            char question[14];
            if (peer >= 0 &&
                recv(peer, question, sizeof question, MSG_WAITALL) == sizeof question) {
                (void)send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
                char end;
                (void)recv(peer, &end, 1, 0);  // until the asker hangs up
            }
            if (peer >= 0) {
                close(peer);
            }
        });
    }
    ~OneAnswer() {
        thread_.join();
        close(listener_);
        std::filesystem::remove_all(folder_);
    }
    const std::string& path() const { return path_; }

  private:
    std::string folder_ =
        std::filesystem::temp_directory_path() / ("vnl-sway-ipc-" + std::to_string(getpid()));
    std::string path_;
    int listener_ = -1;
    std::thread thread_;
};

TEST(SwayIpc, TakesTheWholeAnswerToItsQuestion) {
    const std::string tree = R"({"nodes": []})";
    OneAnswer peer(frame("i3-ipc", tree.size(), SwayIpc::kGetTree, tree));
    std::string whyNot;
    EXPECT_EQ(SwayIpc::ask(peer.path(), SwayIpc::kGetTree, getpid(), whyNot), tree) << whyNot;
}

TEST(SwayIpc, RefusesWrongOrOversizedAnswers) {
    const struct {
        const char* what;
        std::string answer;
        const char* said;
    } cases[] = {
        {"another protocol", frame("i3-ipX", 2, SwayIpc::kGetTree, "{}"), "not an i3 IPC answer"},
        {"an answer to another question", frame("i3-ipc", 2, 0, "{}"), "not an i3 IPC answer"},
        {"more than the limit", frame("i3-ipc", SwayIpc::kMaxReplyBytes + 1, SwayIpc::kGetTree, ""),
         "over the limit"},
        {"cut short", frame("i3-ipc", 100, SwayIpc::kGetTree, "{\"no"), "did not come whole"},
    };
    for (const auto& c : cases) {
        OneAnswer peer(c.answer);
        std::string whyNot;
        EXPECT_FALSE(SwayIpc::ask(peer.path(), SwayIpc::kGetTree, getpid(), whyNot)) << c.what;
        EXPECT_NE(whyNot.find(c.said), std::string::npos) << c.what << ": " << whyNot;
    }
}

TEST(SwayIpc, OnlyTheCompositorItselfIsAsked) {
    const std::string tree = R"({"nodes": []})";
    OneAnswer peer(frame("i3-ipc", tree.size(), SwayIpc::kGetTree, tree));
    std::string whyNot;
    EXPECT_FALSE(SwayIpc::ask(peer.path(), SwayIpc::kGetTree, getppid(), whyNot));
    EXPECT_NE(whyNot.find("is not the compositor"), std::string::npos) << whyNot;
}

TEST(SwayIpc, APeerThatNeverAnswersIsGivenUpAtTheDeadline) {
    test::SilentCompositor silent;
    const auto asked = Clock::now();
    std::string whyNot;
    EXPECT_FALSE(SwayIpc::ask(silent.path(), SwayIpc::kGetTree, getpid(), whyNot));
    EXPECT_LT(Clock::now() - asked, SwayIpc::kDeadline * 3);
    EXPECT_NE(whyNot.find("did not answer"), std::string::npos) << whyNot;
    EXPECT_FALSE(SwayIpc::ask(silent.folder() + "/none", SwayIpc::kGetTree, getpid(), whyNot));
    EXPECT_NE(whyNot.find("nothing answers"), std::string::npos) << whyNot;
}

// SWAYSOCK names the socket of the sway the session started with; a sway
// started again listens beside it under its own pid.
TEST(SwayIpc, TheSocketOfASwayStartedAgainIsTheOneNamedAfterIt) {
    const struct {
        const char* told;
        pid_t compositor;
        const char* asked;
    } cases[] = {
        {"/run/user/1000/sway-ipc.1000.4242.sock", 777, "/run/user/1000/sway-ipc.1000.777.sock"},
        {"/run/user/1000/sway-ipc.1000.4242.sock", 4242, "/run/user/1000/sway-ipc.1000.4242.sock"},
        {"/run/user/1000/sway-ipc.1000.4242.sock", 0, "/run/user/1000/sway-ipc.1000.4242.sock"},
        {"/tmp/my-sway.sock", 777, "/tmp/my-sway.sock"},
        {"/run/user/1000/sway-ipc.1000.x.sock", 777, "/run/user/1000/sway-ipc.1000.x.sock"},
        {"/run/user/1000/sway-ipc.4242.sock", 777, "/run/user/1000/sway-ipc.4242.sock"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwayIpc::socketOf(c.told, c.compositor), c.asked) << c.told << ", " << c.compositor;
    }
}

}  // namespace SwayIpcTest
}  // namespace vnl::wayland
