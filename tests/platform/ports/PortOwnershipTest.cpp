// Who may own and reach a port: names, the port folder, stale sockets of
// crashed owners, and peers of another user.

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/ports/PortDirectory.h"
#include "tests/platform/ports/PortFixture.h"

namespace vnl::ports {
namespace {

using namespace std::chrono_literals;

// The uid and gid that the forked peers switch to; the log checks below expect this same number.
constexpr uid_t kNobody = 65534;

std::optional<Bytes> echo(std::uint32_t, std::span<const std::uint8_t> payload) {
    return Bytes(payload.begin(), payload.end());
}

class PortOwnershipTest : public PortFixture {
  protected:
    // Runs child in a forked process and returns its pid; the child reports
    // readiness by writing one byte, and its exit code is its verdict.
    template <typename Child>
    pid_t forkReady(Child child) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // _exit ends the child with the lambda's return value as its exit code, without
            // running the parent's atexit handlers or flushing its stdio buffers.
            _exit(child(ready[1]));
        }
        // With the parent's write end closed, a child that exits before writing makes read return
        // 0 instead of blocking, and the EXPECT below fails.
        close(ready[1]);
        char byte = 0;
        EXPECT_EQ(read(ready[0], &byte, 1), 1) << "the child did not get ready";
        close(ready[0]);
        return pid;
    }

    static int exitCode(pid_t pid) {
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        // A child ended by a signal, such as the SIGKILLed owners, gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static sockaddr_un addressOf(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The zeroed address plus copying at most size-1 bytes leaves sun_path always
        // NUL-terminated; a longer path is cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        return address;
    }
};

TEST_F(PortOwnershipTest, OnlyPlainNamesAreTaken) {
    log::Capture capture;
    // Empty, slash, dot, space, non-ASCII bytes, newline and 65 characters are each refused, while
    // the accepted list below includes exactly 64 characters.
    const std::vector<std::string> bad = {"",
                                          "a/b",
                                          "..",
                                          "../etc",
                                          "VNL.Tessel",
                                          "VNL Tessel",
                                          "caf\xc3\xa9",
                                          "a\nb",
                                          std::string(65, 'a')};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isValidPortName(name));
        // Both sides refuse a bad name on their own, before anything is looked up or created.
        EXPECT_EQ(RemotePort::lookup(name).status, Status::Refused);
        EXPECT_EQ(LocalPort::create(name, executor, echo).status, Status::Refused);
    }
    EXPECT_TRUE(capture.contains("Refused the port name"));

    for (const std::string& good : std::vector<std::string>{
             "VNL_Tessel", "VNL_MessagePort_Tesl", "TesselBackground", std::string(64, 'Z')}) {
        auto local = open(good, echo);
        // The echo handler returns the payload, so the reply carries the same byte back.
        EXPECT_EQ(find(good)->request(1, Bytes{9}, 50ms, 1s).bytes, Bytes{9});
    }
}

TEST_F(PortOwnershipTest, ANameHasOneLiveOwner) {
    auto first = open("VNL_Tessel", echo);
    // The second owner of a live name gets InUse, not Refused.
    EXPECT_EQ(LocalPort::create("VNL_Tessel", executor, echo).status, Status::InUse);
    // The refused second owner did not take the first one's socket away.
    EXPECT_EQ(find("VNL_Tessel")->request(1, Bytes{1}, 50ms, 1s).status, Status::Ok);
}

TEST_F(PortOwnershipTest, PortFolderIsMadePrivate) {
    auto local = open("Agent", echo);
    struct stat st {};
    ASSERT_EQ(lstat(portFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PortOwnershipTest, PortFolderOpenToOthersOrALinkIsRefused) {
    std::filesystem::create_directory(portFolder());
    // A folder that others can read or search is refused by the owner and the client alike.
    chmod(portFolder().c_str(), 0755);
    log::Capture capture;
    EXPECT_EQ(LocalPort::create("Agent", executor, echo).status, Status::Refused);
    EXPECT_EQ(RemotePort::lookup("Agent").status, Status::Refused);
    EXPECT_TRUE(capture.contains("Refused the port folder"));

    std::filesystem::remove(portFolder());
    const auto elsewhere = portFolder().parent_path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    chmod(elsewhere.c_str(), 0700);
    // The link points at a private 0700 folder, so only being a link gets it refused, and no
    // socket may appear in its target.
    std::filesystem::create_directory_symlink(elsewhere, portFolder());
    EXPECT_EQ(LocalPort::create("Agent", executor, echo).status, Status::Refused);
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "Agent"));
}

TEST_F(PortOwnershipTest, MissingPortIsNoPort) {
    EXPECT_EQ(RemotePort::lookup("TesselBackground").status, Status::NoPort);
    auto other = open("VNL_Tessel", echo);
    EXPECT_EQ(RemotePort::lookup("TesselBackground").status, Status::NoPort);
}

TEST_F(PortOwnershipTest, SocketOfAKilledOwnerIsReclaimed) {
    const pid_t owner = forkReady([](int ready) {
        // Nothing in this child touches the loop after create, so an unstarted executor is enough.
        runloop::Executor loop;  // never run: the port only has to exist
        auto created = LocalPort::create("VNL_Tessel", loop, echo);
        if (created.status != Status::Ok) {
            return 1;
        }
        char byte = 1;
        (void)!write(ready, &byte, 1);
        pause();
        return 0;
    });
    // While the child lives its socket is held, so a second owner gets InUse.
    EXPECT_EQ(LocalPort::create("VNL_Tessel", executor, echo).status, Status::InUse);
    kill(owner, SIGKILL);
    // Reaping the child guarantees no process still holds the socket before the checks below.
    exitCode(owner);

    ASSERT_TRUE(std::filesystem::exists(portFolder() / "VNL_Tessel"));  // left behind
    // The socket file is still there, yet lookup reports NoPort rather than a connection error,
    // and open then reclaims the name.
    EXPECT_EQ(RemotePort::lookup("VNL_Tessel").status, Status::NoPort);
    auto successor = open("VNL_Tessel", echo);
    ASSERT_TRUE(successor);
    EXPECT_EQ(find("VNL_Tessel")->request(1, Bytes{4, 2}, 50ms, 1s).bytes, (Bytes{4, 2}));
}

// An owner that is ending keeps its name but no longer answers: a client
// that was connected loses the port, a new lookup finds none, and the name
// is free once the port goes.
TEST_F(PortOwnershipTest, APortThatStopsAcceptingKeepsItsNameUntilItGoes) {
    auto ending = open("VNL_Tessel", echo);
    auto connected = find("VNL_Tessel");
    ASSERT_TRUE(connected);
    // After this the connected client loses the port and a new lookup finds none, while create
    // still gets InUse because the name stays held until reset.
    ending->stopAccepting();
    EXPECT_EQ(connected->request(1, Bytes{1}, 50ms, 1s).status, Status::NoPort);
    EXPECT_EQ(RemotePort::lookup("VNL_Tessel").status, Status::NoPort);
    EXPECT_EQ(LocalPort::create("VNL_Tessel", executor, echo).status, Status::InUse);
    ending->stopAccepting();  // again: nothing more to stop
    ending.reset();
    auto successor = open("VNL_Tessel", echo);
    ASSERT_TRUE(successor);
    EXPECT_EQ(find("VNL_Tessel")->request(1, Bytes{7}, 50ms, 1s).bytes, (Bytes{7}));
}

// An owner still starting holds its name but is not found until it opens
// the port, so nobody sends it what it cannot take up yet.
TEST_F(PortOwnershipTest, AClaimedPortIsFoundOnlyOnceItOpens) {
    // claim takes a handler that answers through a Reply instead of returning bytes; the name is
    // held from here on but is found only after open().
    auto claimed = LocalPort::claim("VNL_Tessel", executor,
                                    [](std::uint32_t, std::span<const std::uint8_t> payload,
                                       LocalPort::Reply reply) {
                                        reply.send(Bytes(payload.begin(), payload.end()));
                                    });
    ASSERT_EQ(claimed.status, Status::Ok);
    EXPECT_TRUE(LocalPort::claimed("VNL_Tessel"));
    EXPECT_EQ(RemotePort::lookup("VNL_Tessel").status, Status::NoPort);
    EXPECT_EQ(LocalPort::create("VNL_Tessel", executor, echo).status, Status::InUse);
    ASSERT_EQ(claimed.port->open(), Status::Ok);
    EXPECT_EQ(find("VNL_Tessel")->request(1, Bytes{7}, 50ms, 1s).bytes, (Bytes{7}));
    claimed.port.reset();
    // Dropping the claimed port releases the name, so claimed is false and a plain open succeeds.
    EXPECT_FALSE(LocalPort::claimed("VNL_Tessel"));
    EXPECT_TRUE(open("VNL_Tessel", echo));
}

TEST_F(PortOwnershipTest, ClosedPortRemovesItsSocket) {
    // The temporary port is destroyed at once, and its socket file must go with it.
    open("Agent", echo).reset();
    EXPECT_FALSE(std::filesystem::exists(portFolder() / "Agent"));
    EXPECT_EQ(RemotePort::lookup("Agent").status, Status::NoPort);
}

// The folder is private, so another user's process cannot normally get this
// far; the uid check is the second line. Opening the folder for the test lets
// a process running as nobody knock.
TEST_F(PortOwnershipTest, ConnectionFromAnotherUserIsDroppedAndLogged) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    std::atomic<int> handled{0};
    auto local = open("VNL_Tessel", [&](std::uint32_t, std::span<const std::uint8_t>) {
        ++handled;
        return std::optional<Bytes>(Bytes{1});
    });
    const std::string path = (portFolder() / "VNL_Tessel").string();
    // Search-only 0711 on both folders plus 0777 on the socket are just enough for the nobody peer
    // to reach and connect.
    chmod(portFolder().parent_path().c_str(), 0711);
    chmod(portFolder().c_str(), 0711);
    chmod(path.c_str(), 0777);
    log::Capture capture;

    const pid_t stranger = forkReady([&](int ready) {
        // The gid is dropped first, since once the uid is no longer root setresgid would fail.
        if (setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            return 10;
        }
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return 11;
        }
        char byte = 1;
        (void)!write(ready, &byte, 1);
        const std::uint8_t request[] = {0x74, 0x63, 0x6E, 0x43, 1, 0, 0, 0, 1, 0, 0, 0};
        send(fd, request, sizeof request, MSG_NOSIGNAL);
        // A three-second receive limit turns an owner that hangs instead of hanging up into exit
        // code 12.
        timeval limit{3, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::uint8_t reply[64];
        const ssize_t n = recv(fd, reply, sizeof reply, 0);
        // 0: the owner hung up without answering.
        return n == 0 || (n < 0 && errno == ECONNRESET) ? 0 : 12;
    });
    EXPECT_EQ(exitCode(stranger), 0);
    // The request never reaches the handler: the owner drops the connection on the uid check
    // alone.
    EXPECT_EQ(handled, 0);
    EXPECT_TRUE(capture.contains("dropped a connection from uid 65534"));
}

TEST_F(PortOwnershipTest, PortOwnedByAnotherUserIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run an owner as another user";
    }
    // The folder must be located with status Ok before its mode can be opened below.
    ASSERT_EQ(PortDirectory::locate(true).status, Status::Ok);
    const std::string path = (portFolder() / "VNL_Tessel").string();
    chmod(portFolder().parent_path().c_str(), 0711);
    // World-writable only for the moment the impostor binds its socket inside.
    chmod(portFolder().c_str(), 0777);
    const pid_t impostor = forkReady([&](int ready) {
        if (setresgid(kNobody, kNobody, kNobody) != 0 ||
            setresuid(kNobody, kNobody, kNobody) != 0) {
            return 10;
        }
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(path);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            listen(fd, 4) != 0) {
            return 11;
        }
        char byte = 1;
        (void)!write(ready, &byte, 1);
        pause();
        return 0;
    });
    // Restored to 0700 after the child is ready, so the folder check passes and only the socket
    // owner's uid is wrong.
    chmod(portFolder().c_str(), 0700);
    log::Capture capture;
    EXPECT_EQ(RemotePort::lookup("VNL_Tessel").status, Status::Refused);
    EXPECT_TRUE(capture.contains("its owner runs as uid 65534"));
    kill(impostor, SIGKILL);
    exitCode(impostor);
}

}  // namespace
}  // namespace vnl::ports
