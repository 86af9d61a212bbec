// midi-server as a process: a client starts it, finds the loopback driver's
// device, sends MIDI round, sees the device go offline; the setup survives a
// restart; a second server refuses to start; a started server holds none of
// its client's descriptors; SIGTERM stops the drivers; bad messages and
// broken plug-ins are survived.

#include <gtest/gtest.h>
#include <poll.h>

#include <filesystem>

#include "platform/midi/Client.h"
#include "platform/midi/Protocol.h"
#include "platform/midi/ServerControl.h"
#include "platform/midi/server/SetupStore.h"
#include "platform/ports/RemotePort.h"
#include "platform/runloop/Executor.h"
#include "tests/platform/midi/MidiTestSupport.h"
#include "tests/platform/midi/ServerEnvironment.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::Inbox;
using test::packetsOf;
using test::ServerEnvironment;

// How the stored setup says the device was left: the offline flag of the one
// "Echo Device", or -1 when there is not exactly one.
int storedOffline(const std::string& file) {
    // Each stored device is a dictionary whose "properties" dictionary holds its name and its
    // offline flag.
    auto devices = SetupStore(file).load();
    int found = -1;
    int count = 0;
    for (const auto& d : devices) {
        // Entries that are not dictionaries, or that have no properties dictionary, are passed
        // over rather than failing the load.
        const plist::Dict* properties = d.dict() ? d.dict()->dict("properties") : nullptr;
        if (properties && properties->string("name") &&
            *properties->string("name") == "Echo Device") {
            ++count;
            found = static_cast<int>(properties->int64("offline").value_or(-1));
        }
    }
    // Two stored Echo Devices give -1 even when both say 1, so a duplicated device fails every
    // comparison with 0 or 1.
    return count == 1 ? found : -1;
}

// The broken plug-ins sit in the drivers folder here, so the server has to load the echo driver
// past them.
TEST(MidiServerTest, ClientStartsTheServerAndTalksToTheDriver) {
    ServerEnvironment environment(true);
    // No server may run yet, so a successful open below shows that the client started one.
    ASSERT_FALSE(ServerControl::running());
    runloop::Executor loop;
    loop.start();
    Inbox inbox;
    auto opened = Client::open("test", loop);
    ASSERT_TRUE(opened) << statusText(opened.status());
    auto client = std::move(opened).value();
    // Set before any send, so the offline and removal notices are not missed.
    client->setNotificationHandler(inbox.notices());

    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device) << statusText(device.status());
    EXPECT_EQ(device->model, "Echo");
    ASSERT_EQ(client->devices()->size(), 1u) << "the broken plug-ins add nothing";
    const EntityInfo* open = device->findEntity("Echo");
    ASSERT_TRUE(open);
    EXPECT_TRUE(device->findEntity("Private")->isPrivate);
    // .at(0) throws on an entity with no endpoints, which ends the test with an error instead of
    // reading past the end.
    EndpointRef source = open->sources.at(0).ref;
    EndpointRef destination = open->destinations.at(0).ref;

    auto port = client->createInputPort("in", inbox.reader());
    ASSERT_TRUE(port);
    ASSERT_EQ(client->connectSource(*port, source), Status::Ok);
    // The loopback driver hands what reaches its destination back out of its source, so the same
    // three bytes arrive tagged with the source ref.
    ASSERT_EQ(client->send(destination, packetsOf({0x90, 0x3C, 0x64})), Status::Ok);
    ASSERT_TRUE(eventually([&] { return !inbox.messages().empty(); }));
    EXPECT_EQ(inbox.messages()[0], (Inbox::Message{source, {0x90, 0x3C, 0x64}}));

    // The test expects this system-exclusive message, sent to the echo destination, to make the
    // driver mark its device offline, seen as a PropertyChanged notice for "offline".
    ASSERT_EQ(client->send(destination, packetsOf({0xF0, 0x7D, 0x01, 0x01, 0xF7})), Status::Ok);
    EXPECT_TRUE(eventually([&] {
        return inbox.heard(
            {Notification::Kind::PropertyChanged, device->ref, device->ref, "offline"});
    }));
    EXPECT_TRUE(client->findDevice("Echo Device")->offline);

    // 4242 is a ref the setup does not hold; sending to a source or connecting from a destination
    // gives WrongKind instead.
    EXPECT_EQ(client->send(4242, packetsOf({0x90, 0x3C, 0x64})), Status::NotFound);
    EXPECT_EQ(client->send(source, packetsOf({0x90, 0x3C, 0x64})), Status::WrongKind);
    EXPECT_EQ(client->connectSource(*port, destination), Status::WrongKind);
    EXPECT_EQ(client->connectSource(*port, 4242), Status::NotFound);
    EXPECT_EQ(client->findDevice("Nothing Like It").status(), Status::NotFound);

    // A server that quits takes its devices with it, as far as clients know.
    ASSERT_EQ(ServerControl::quit(ServerEnvironment::kPatience), Status::Ok);
    EXPECT_TRUE(eventually([&] {
        return inbox.heard({Notification::Kind::DeviceRemoved, device->ref, device->ref, ""});
    }));
    // 1 means the save came after the driver's stop had marked the device offline.
    EXPECT_EQ(storedOffline(environment.setupFile()), 1)
        << "the driver was stopped before the save";
}

TEST(MidiServerTest, SetupSurvivesRestartAndASecondServerRefuses) {
    ServerEnvironment environment;
    ASSERT_EQ(ServerControl::start(ServerEnvironment::kPatience), Status::Ok);
    // Spawned as a child so its exit status can be read; 1 is its refusal while the first server
    // holds on.
    pid_t second = environment.spawnServer();
    EXPECT_EQ(environment.waitExit(second, ServerEnvironment::kPatience), 1);
    ASSERT_TRUE(ServerControl::running()) << "the first server must not suffer";

    ASSERT_EQ(ServerControl::quit(ServerEnvironment::kPatience), Status::Ok);
    EXPECT_FALSE(ServerControl::running());
    ASSERT_TRUE(std::filesystem::exists(environment.setupFile()));

    runloop::Executor loop;
    loop.start();
    // No server runs now, so opening a client starts a fresh one, which restores the stored setup.
    auto client = Client::open("after restart", loop);
    ASSERT_TRUE(client);
    auto devices = client.value()->devices();
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 1u) << "the driver found its stored device and made no second";
    EXPECT_EQ(devices->at(0).name, "Echo Device");
    // The stored copy says offline, yet the device reads online, so the restarted driver has taken
    // it up again.
    EXPECT_FALSE(devices->at(0).offline);
    EXPECT_EQ(devices->at(0).entities.size(), 2u);
}

// The server outlives the client that started it: a descriptor of the client
// (a pipe, a socket, a lock) left open in it would stay open all that time.
TEST(MidiServerTest, AStartedServerHoldsNoneOfTheClientsDescriptors) {
    ServerEnvironment environment;
    int ends[2];
    // Without close-on-exec, this pipe's write end passes into the server unless starting the
    // server closes it.
    ASSERT_EQ(pipe(ends), 0) << "made without close-on-exec on purpose";
    ASSERT_EQ(ServerControl::start(ServerEnvironment::kPatience), Status::Ok);
    // With our write end closed, POLLHUP comes only if no other process holds it; a server holding
    // it makes poll wait the full 2000 ms and return 0.
    close(ends[1]);
    pollfd reader{ends[0], POLLIN, 0};
    EXPECT_EQ(poll(&reader, 1, 2000), 1);
    EXPECT_TRUE(reader.revents & POLLHUP) << "the server holds the write end of the pipe";
    close(ends[0]);
}

TEST(MidiServerTest, SigtermStopsTheDriversAndStoresTheSetup) {
    ServerEnvironment environment;
    pid_t server = environment.spawnServer();
    // spawnServer does not wait, so the test polls until ServerControl sees the server running.
    ASSERT_TRUE(eventually([] { return ServerControl::running(); }, ServerEnvironment::kPatience));
    // The device was stored while on line (its driver had started)...
    ASSERT_TRUE(eventually([&] { return storedOffline(environment.setupFile()) == 0; },
                           ServerEnvironment::kPatience));
    kill(server, SIGTERM);
    // 0 is a clean exit after SIGTERM; -1 would mean the server outlived kPatience and was killed.
    EXPECT_EQ(environment.waitExit(server, ServerEnvironment::kPatience), 0);
    // ...and again after the driver's stop marked it offline.
    EXPECT_EQ(storedOffline(environment.setupFile()), 1);
    EXPECT_FALSE(ServerControl::running());
}

TEST(MidiServerTest, MalformedMessagesAreDroppedAndTheServerGoesOn) {
    ServerEnvironment environment;
    ASSERT_EQ(ServerControl::start(ServerEnvironment::kPatience), Status::Ok);
    // Talks to the server's port directly, not through Client, so the malformed payloads reach the
    // server unchanged.
    auto lookup = ports::RemotePort::lookup(kServerPortName);
    ASSERT_EQ(lookup.status, ports::Status::Ok);
    ports::RemotePort& server = *lookup.port;

    struct Case {
        const char* what;
        std::uint32_t code;
        std::vector<std::uint8_t> payload;
    };
    // Each payload breaks the format in one way: truncation, a path-like name, trailing bytes, a
    // packet count of 0xFFFFFFFF with nothing after it, a packet claiming 500 bytes with one
    // present, a stray payload, or an unknown code.
    const std::vector<Case> cases = {
        {"hello cut short", protocol::kHello, {0x05, 0x00, 'a'}},
        {"hello naming a path", protocol::kHello, ByteWriter().text("../x").text("c").data()},
        {"devices with trailing bytes", protocol::kDevices, {1, 0, 0, 0, 9}},
        {"connect cut short", protocol::kConnect, {1, 0, 0}},
        {"send with a huge count", protocol::kSend,
         ByteWriter().u32(1).u32(1).u32(0xFFFFFFFF).data()},
        {"send with a packet past the end", protocol::kSend,
         ByteWriter().u32(1).u32(1).u32(1).u64(0).u32(500).u8(0x90).data()},
        {"quit with a payload", protocol::kQuit, {1}},
        {"unknown code", protocol::code("What"), {}},
    };
    for (const auto& c : cases) {
        // A dropped message gets no reply at all, so NoReply, not an error status, is expected for
        // every case.
        auto reply = server.request(c.code, c.payload, 500ms, 1s);
        EXPECT_EQ(reply.status, ports::Status::NoReply) << c.what;
    }
    // A well-formed send to the unknown ref 4242 must still be answered, with NotFound, showing
    // that the server survived the cases above.
    ByteWriter goodSend;
    goodSend.u32(1).u32(4242);
    protocol::writePackets(goodSend, packetsOf({0x90, 0x3C, 0x64}));
    auto reply = server.request(protocol::kSend, goodSend.data(), 500ms, 1s);
    ASSERT_EQ(reply.status, ports::Status::Ok);
    EXPECT_EQ(protocol::readStatus(reply.bytes), Status::NotFound);

    runloop::Executor loop;
    loop.start();
    auto client = Client::open("still here", loop);
    ASSERT_TRUE(client);
    EXPECT_TRUE(client.value()->findDevice("Echo Device"));
}

}  // namespace
}  // namespace vnl::midi
