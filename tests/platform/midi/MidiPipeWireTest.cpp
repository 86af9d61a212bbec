// midi-server on a desktop whose audio server is PipeWire (run through
// alone.sh): one private headless PipeWire with WirePlumber for the program,
// midi-server started as a plain program with the loopback driver, and JACK
// applications through PipeWire's JACK library (as under pw-jack) or, beside a
// private jackd, through the system's. midi-server finds PipeWire without any
// setup and says so, and so does the one the agent starts after a login (the
// login item's launcher, the agent, midi-server); with jackd running too it
// takes jackd and says why, and moves to PipeWire when jackd ends; after PipeWire is killed and started
// again its ports come back connected as they were. What PipeWire delivers
// reaches the driver as PipeWire delivers it: a note-on of velocity 0 comes
// as a note-off of velocity 64, which the driver must take as the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/midi/Client.h"
#include "platform/midi/server/JackLibrary.h"
#include "platform/midi/server/JackServerFinder.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/fixtures/jack/JackApplication.h"
#include "tests/fixtures/jack/JackdServer.h"
#include "tests/fixtures/jack/PipeWireServer.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/platform/midi/MidiTestSupport.h"
#include "tests/platform/midi/ServerEnvironment.h"
#include "tests/platform/midi/TempFolder.h"

namespace vnl::midi {
namespace midi_pipewire_test {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using fixtures::JackApplication;
using test::eventually;

// A sanitized midi-server on a loaded machine, servers starting beside it.
constexpr auto kPatience = 60s;
constexpr char kEchoOut[] = "Echo Device:Echo out";
constexpr char kEchoIn[] = "Echo Device:Echo in";
constexpr char kApplication[] = "vnl-app";
constexpr std::size_t kBurst = 500;
constexpr int kNoteOn = 0x90;

std::string readAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Note-on i of a burst: every one different, none of velocity 0.
Bytes burstMessage(std::size_t i) {
    return {static_cast<std::uint8_t>(kNoteOn), static_cast<std::uint8_t>(i & 0x7F),
            static_cast<std::uint8_t>((i >> 7) + 1)};
}

bool holds(const std::vector<Bytes>& messages, const Bytes& wanted) {
    return std::find(messages.begin(), messages.end(), wanted) != messages.end();
}

// What came after the last `mark`.
std::vector<Bytes> after(const Bytes& mark, const std::vector<Bytes>& messages) {
    const auto last = std::find(messages.rbegin(), messages.rend(), mark);
    return {last.base(), messages.end()};
}

// The bytes of what was received, in order.
std::vector<Bytes> bytesOf(const std::vector<JackApplication::Received>& received) {
    std::vector<Bytes> all;
    for (const auto& message : received)
        all.push_back(message.bytes);
    return all;
}

class MidiPipeWireTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The system's library first: loaded after PipeWire's, its name would
        // find PipeWire's, which goes by the same.
        std::string error;
        systemJack_ = JackLibrary::load(JackServerFinder::kSystemLibrary, error);
        pipeWireJack_ = JackLibrary::load(JackServerFinder::kPipeWireLibrary, error);
        if (!fixtures::PipeWireServer::installed() || !pipeWireJack_)
            return;
        root_ = std::make_unique<test::TempFolder>();
        pipeWire_ = std::make_unique<fixtures::PipeWireServer>(
            root_->path(), (*root_ / "pipewire.log"));
        runtimeEnv_ = std::make_unique<vnl::test::ScopedEnv>(
            "PIPEWIRE_RUNTIME_DIR", pipeWire_->runtimeDir().string());
        started_ = pipeWire_->start(kPatience);
    }
    static void TearDownTestSuite() {
        pipeWire_.reset();
        runtimeEnv_.reset();
        root_.reset();
    }

    void SetUp() override {
        if (!pipeWire_)
            GTEST_SKIP() << "PipeWire, WirePlumber or pipewire-jack is not installed";
        if (!std::getenv("ALONE_INNER"))
            GTEST_SKIP() << "run through alone.sh";
        ASSERT_TRUE(started_) << readAll(*root_ / "pipewire.log");
        ASSERT_TRUE(systemJack_) << "no system JACK library";
        ASSERT_EQ(systemJack_->server(), JackLibrary::Server::Jackd);
    }

    void startServer() {
        server_ = std::make_unique<vnl::test::ChildProcess>(
            std::vector<std::string>{MIDI_SERVER_PATH}, std::vector<int>{}, serverLog());
    }
    static std::string serverLog() {
        return *root_ / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                         ".log");
    }
    static bool logHolds(const std::string& text) {
        return eventually([&] { return readAll(serverLog()).find(text) != std::string::npos; },
                          kPatience);
    }

    // An application on PipeWire once it can open there.
    std::unique_ptr<JackApplication> applicationOnPipeWire() {
        std::unique_ptr<JackApplication> application;
        eventually(
            [&] {
                application = std::make_unique<JackApplication>(*pipeWireJack_, kApplication);
                return application->ok();
            },
            kPatience);
        return application;
    }
    static bool seesEchoPorts(const JackApplication& application) {
        return eventually(
            [&] { return application.portExists(kEchoOut) && application.portExists(kEchoIn); },
            kPatience);
    }
    // The bridge's client may be registered but not active yet: try again.
    static bool connectBothWays(JackApplication& application) {
        return eventually([&] {
            return application.connect(application.portName("out"), kEchoIn) &&
                   application.connect(kEchoOut, application.portName("in"));
        });
    }
    static bool connectedBothWays(const JackApplication& application) {
        return application.connected(application.portName("out"), kEchoIn) &&
               application.connected(kEchoOut, application.portName("in"));
    }

    inline static std::unique_ptr<test::TempFolder> root_;
    inline static std::unique_ptr<fixtures::PipeWireServer> pipeWire_;
    inline static std::unique_ptr<vnl::test::ScopedEnv> runtimeEnv_;
    inline static std::unique_ptr<JackLibrary> systemJack_;
    inline static std::unique_ptr<JackLibrary> pipeWireJack_;
    inline static bool started_ = false;

    // Its own folders, the loopback driver, the log copied to the server's
    // standard error; PipeWire and jackd stay visible.
    test::ServerEnvironment environment_{false, false};
    vnl::test::ScopedEnv stampedLog_{"VNL_LOG_TO_STDERR", "1"};
    // Declared after the environment, so that it ends first.
    std::unique_ptr<vnl::test::ChildProcess> server_;
};

TEST_F(MidiPipeWireTest, PortsAppearWithoutSetupAndCarryWhatPipeWireDelivers) {
    startServer();
    auto application = applicationOnPipeWire();
    ASSERT_TRUE(application && application->ok());
    ASSERT_TRUE(seesEchoPorts(*application)) << readAll(serverLog());
    EXPECT_TRUE(logHolds("JACK bridge: joined PipeWire")) << readAll(serverLog());
    ASSERT_TRUE(connectBothWays(*application));

    test::Inbox inbox;
    runloop::Executor loop;
    loop.start();
    auto opened = Client::open("pipewire test", loop);
    ASSERT_TRUE(opened);
    auto client = std::move(opened).value();
    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device);
    auto port = client->createInputPort("in", inbox.reader());
    ASSERT_EQ(client->connectSource(*port, device->findEntity("Echo")->sources[0].ref),
              Status::Ok);

    // A host's "light off": PipeWire's JACK layer hands it on as a note-off.
    const Bytes lightOff{0x90, 0x30, 0x00};
    const Bytes asDelivered{0x80, 0x30, 0x40};
    bool echoed = false;
    for (int attempt = 0; attempt < 10 && !echoed; ++attempt) {
        application->send(lightOff);
        echoed = eventually([&] { return holds(bytesOf(application->received()), asDelivered); },
                            2000ms);
    }
    EXPECT_TRUE(echoed) << readAll(serverLog());
    EXPECT_TRUE(eventually([&] {
        const auto messages = inbox.messages();
        return !messages.empty() && messages.front().bytes == asDelivered;
    })) << "the driver got the message as PipeWire delivered it";
    EXPECT_FALSE(holds(bytesOf(application->received()), lightOff));
}

// As after a login: the login item starts the agent, the agent a midi-server
// of its own, detached, with nothing but the session's environment.
TEST_F(MidiPipeWireTest, AStartThroughTheLoginItemShowsThePortsOnPipeWire) {
    const vnl::test::ScopedEnv noDisplay{"DISPLAY", std::nullopt};
    const vnl::test::ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
    const vnl::test::ScopedEnv config{"XDG_CONFIG_HOME", std::string(*root_ / "login-config")};
    const std::string launcherLog = *root_ / "launcher.log";
    vnl::test::ChildProcess launcher({VNL_LAUNCHER_PROGRAM}, {}, launcherLog);
    ASSERT_EQ(launcher.join(), 0) << readAll(launcherLog);

    auto application = applicationOnPipeWire();
    ASSERT_TRUE(application && application->ok());
    EXPECT_TRUE(seesEchoPorts(*application)) << readAll(launcherLog);
}

TEST_F(MidiPipeWireTest, WithJackdRunningTooThePortsAreOnJackdAndFollowItsRestart) {
    const std::string jackdLog = *root_ / "jackd.log";
    fixtures::JackdServer jackd(1024, jackdLog);
    ASSERT_TRUE(jackd.start(*systemJack_, kPatience)) << readAll(jackdLog);
    startServer();
    ASSERT_TRUE(logHolds("JACK bridge: joined jackd")) << readAll(serverLog());
    EXPECT_TRUE(logHolds("PipeWire runs as well; the ports are on jackd")) << readAll(serverLog());
    auto onJackd = std::make_unique<JackApplication>(*systemJack_, kApplication);
    ASSERT_TRUE(onJackd->ok());
    ASSERT_TRUE(seesEchoPorts(*onJackd));
    ASSERT_TRUE(connectBothWays(*onJackd));
    ASSERT_TRUE(logHolds(std::string("\"") + kEchoIn + "\" is connected to \"" +
                         onJackd->portName("out") + "\""))
        << readAll(serverLog());

    // Without jackd the ports are on PipeWire...
    jackd.stop();
    onJackd.reset();
    EXPECT_TRUE(logHolds("JACK bridge: jackd went away; the 2 connection(s)")) << readAll(serverLog());
    EXPECT_TRUE(logHolds("JACK bridge: joined PipeWire")) << readAll(serverLog());
    auto onPipeWire = applicationOnPipeWire();
    ASSERT_TRUE(onPipeWire && onPipeWire->ok());
    EXPECT_TRUE(seesEchoPorts(*onPipeWire)) << readAll(serverLog());

    // ...until jackd is back, connected as before.
    ASSERT_TRUE(jackd.start(*systemJack_, kPatience)) << readAll(jackdLog);
    onJackd = std::make_unique<JackApplication>(*systemJack_, kApplication);
    ASSERT_TRUE(onJackd->ok());
    EXPECT_TRUE(logHolds("move from PipeWire to jackd")) << readAll(serverLog());
    EXPECT_TRUE(eventually([&] { return connectedBothWays(*onJackd); }, kPatience))
        << readAll(serverLog());
}

TEST_F(MidiPipeWireTest, APipeWireThatNeverAnswersHoldsNeitherRequestsNorTheEnd) {
    pipeWire_->pause();
    struct Resume {
        ~Resume() { pipeWire_->resume(); }
    } resume;
    startServer();
    ASSERT_TRUE(logHolds("midi-server: serving with")) << readAll(serverLog());

    runloop::Executor loop;
    loop.start();
    auto opened = Client::open("pipewire stopped", loop);
    ASSERT_TRUE(opened) << readAll(serverLog());
    EXPECT_TRUE(std::move(opened).value()->findDevice("Echo Device")) << readAll(serverLog());

    const auto asked = Clock::now();
    EXPECT_GE(server_->stop(kPatience), 0) << "it ended by itself\n" << readAll(serverLog());
    std::cout << "midi-server ended "
              << std::chrono::duration<double>(Clock::now() - asked).count()
              << " s after SIGTERM, PipeWire stopped\n";
    EXPECT_TRUE(logHolds("JACK bridge: the JACK server has not answered")) << readAll(serverLog());
    EXPECT_TRUE(logHolds("midi-server: quit")) << readAll(serverLog());
}

TEST_F(MidiPipeWireTest, AfterPipeWireRestartsTheConnectionsComeBackAndCarryABurstEachWay) {
    startServer();
    auto application = applicationOnPipeWire();
    ASSERT_TRUE(application && application->ok());
    ASSERT_TRUE(seesEchoPorts(*application)) << readAll(serverLog());
    ASSERT_TRUE(connectBothWays(*application));
    const std::string out = application->portName("out");
    const std::string in = application->portName("in");
    ASSERT_TRUE(logHolds(std::string("\"") + kEchoOut + "\" is connected to \"" + in + "\""))
        << readAll(serverLog());
    ASSERT_TRUE(logHolds(std::string("\"") + kEchoIn + "\" is connected to \"" + out + "\""))
        << readAll(serverLog());

    pipeWire_->kill();
    ASSERT_TRUE(logHolds("PipeWire went away; the 2 connection(s)")) << readAll(serverLog());
    application.reset();
    const auto started = Clock::now();
    ASSERT_TRUE(pipeWire_->start(kPatience));
    application = applicationOnPipeWire();
    ASSERT_TRUE(application && application->ok());
    ASSERT_TRUE(seesEchoPorts(*application)) << readAll(serverLog());
    const auto portsBack = Clock::now();
    ASSERT_TRUE(eventually([&] { return connectedBothWays(*application); }, kPatience))
        << readAll(serverLog());
    std::cout << "ports back " << std::chrono::duration<double>(portsBack - started).count()
              << " s after PipeWire was started again, connected again "
              << std::chrono::duration<double, std::milli>(Clock::now() - portsBack).count()
              << " ms later\n";
    EXPECT_TRUE(logHolds("JACK bridge: connected again as before")) << readAll(serverLog());

    test::Inbox inbox;
    runloop::Executor loop;
    loop.start();
    auto opened = Client::open("pipewire burst", loop);
    ASSERT_TRUE(opened);
    auto client = std::move(opened).value();
    auto device = client->findDevice("Echo Device");
    ASSERT_TRUE(device);
    auto port = client->createInputPort("in", inbox.reader());
    ASSERT_EQ(client->connectSource(*port, device->findEntity("Echo")->sources[0].ref),
              Status::Ok);
    // The first cycles after a connection can lose a message: one goes
    // through before the burst.
    const Bytes ready{0xB0, 0x10, 0x01};
    bool through = false;
    for (int attempt = 0; attempt < 10 && !through; ++attempt) {
        application->send(ready);
        through = eventually([&] { return holds(bytesOf(application->received()), ready); },
                             2000ms);
    }
    ASSERT_TRUE(through);

    std::vector<Bytes> burst;
    for (std::size_t i = 0; i < kBurst; ++i) {
        burst.push_back(burstMessage(i));
        ASSERT_TRUE(application->send(burst.back()));
    }
    const auto atApplication = [&] { return after(ready, bytesOf(application->received())); };
    const auto atDriver = [&] {
        std::vector<Bytes> all;
        for (const auto& message : inbox.messages())
            all.push_back(message.bytes);
        return after(ready, all);
    };
    eventually([&] { return atApplication().size() >= kBurst && atDriver().size() >= kBurst; },
               kPatience);
    EXPECT_EQ(atDriver(), burst) << "every message reached the driver, in order";
    EXPECT_EQ(atApplication(), burst)
        << "the driver's echo of every message reached the application, in order";
}

}  // namespace midi_pipewire_test
}  // namespace vnl::midi
