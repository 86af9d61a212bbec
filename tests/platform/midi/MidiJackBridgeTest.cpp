// The JACK bridge against a real JACK server (started by with_jack.sh): the
// public entity's ports are listed by the server, a JACK application's note
// reaches the driver and the driver's MIDI reaches the JACK application, and
// the private entity has no ports.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/Client.h"
#include "platform/runloop/Executor.h"
#include "tests/platform/midi/JackProbe.h"
#include "tests/platform/midi/MidiTestSupport.h"
#include "tests/platform/midi/ServerEnvironment.h"

extern char** environ;

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;
using test::connectPorts;
using test::contains;
using test::eventually;
using test::JackProbe;
using Bytes = std::vector<std::uint8_t>;

// What a command prints on its standard output.
std::string outputOf(const char* program) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    close(pipeFds[0]);
    if (spawned == 0)
        waitpid(pid, nullptr, 0);
    return out;
}

TEST(MidiJackBridgeTest, PublicEntityIsBridgedBothWays) {
    if (!std::getenv("WITH_JACK_INNER"))
        GTEST_SKIP() << "run through with_jack.sh";
    test::ServerEnvironment environment(false, false);
    ASSERT_EQ(ServerControl::start(test::ServerEnvironment::kPatience), Status::Ok);

    JackProbe probe;
    ASSERT_TRUE(probe.ok());
    const std::string bridgeOut = "Echo Device:Echo out";
    const std::string bridgeIn = "Echo Device:Echo in";
    ASSERT_TRUE(eventually(
        [&] {
            return jack_port_by_name(probe.client(), bridgeOut.c_str()) &&
                   jack_port_by_name(probe.client(), bridgeIn.c_str());
        },
        5000ms));

    std::string listed = outputOf("jack_lsp");
    EXPECT_NE(listed.find(bridgeOut), std::string::npos) << listed;
    EXPECT_NE(listed.find(bridgeIn), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Private"), std::string::npos) << "the private entity is not bridged\n"
                                                         << listed;

    ASSERT_TRUE(connectPorts(probe.client(), probe.name("out"), bridgeIn));
    ASSERT_TRUE(connectPorts(probe.client(), bridgeOut, probe.name("in")));
    // A message in the first cycle after a connection can be lost.
    std::this_thread::sleep_for(20ms);

    // JACK application -> driver -> (echo) -> JACK application and MIDI client.
    // The inbox outlives the client and its executor, which call into it.
    test::Inbox inbox;
    runloop::Executor loop;
    loop.start();
    auto opened = Client::open("jack test", loop);
    ASSERT_TRUE(opened);
    auto client = std::move(opened).value();
    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device);
    const EntityInfo& entity = *device->findEntity("Echo");
    auto port = client->createInputPort("in", inbox.reader());
    ASSERT_EQ(client->connectSource(*port, entity.sources[0].ref), Status::Ok);

    // On a busy machine the first cycles after a connection can still lose a
    // message: send again until one comes back.
    const Bytes note{0x90, 0x3C, 0x64};
    bool echoed = false;
    for (int attempt = 0; attempt < 10 && !echoed; ++attempt) {
        probe.sendNote();
        echoed = eventually([&] { return contains(probe.received(), note); }, 500ms);
    }
    EXPECT_TRUE(echoed);
    EXPECT_TRUE(eventually([&] {
        auto messages = inbox.messages();
        return !messages.empty() && messages[0].bytes == note;
    })) << "the note reached the driver, which echoed it to its clients too";

    // MIDI the driver emits for a client's message reaches the JACK application.
    ASSERT_EQ(client->send(entity.destinations[0].ref, test::packetsOf({0xB0, 0x07, 0x7F})),
              Status::Ok);
    EXPECT_TRUE(eventually([&] { return contains(probe.received(), {0xB0, 0x07, 0x7F}); }));
}

}  // namespace
}  // namespace vnl::midi
