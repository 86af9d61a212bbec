// relay_accounting_bench: where a relay client's burst ends when something
// happens a quarter of the way through: the unit resets the connection, the
// unit hangs up, a second client replaces the first, twenty connections
// within milliseconds replace it one after the other, the keyset's
// application leaves the front. Each case runs on a fresh driver and agent (the rig of
// relay_throughput_bench) with the burst sent in one blocking send, and
// prints the bytes sent, the bytes of the burst that reached the unit, the
// bytes the agent's and the driver's log lines count as dropped, the bytes
// the driver names as not known to have arrived (on their way when the unit
// reset the connection), what is neither (0 when every byte is accounted
// for; at most the bytes not known to have arrived when some of those did
// arrive), and the drop lines as written. The status is 1 when a case leaves
// bytes unaccounted for.
// Usage: relay_accounting_bench [messages per burst]

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/relay_throughput/RelayRig.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "tests/fixtures/RelayBurst.h"
#include "tests/support/DropLines.h"

namespace {

using namespace vnl;
using namespace std::chrono_literals;
using namespace fixtures::relay_burst;
using bench_relay::eventually;
using bench_relay::Rig;
using fixtures::Bytes;
using test::LoopbackClient;

constexpr std::size_t kDefaultMessages = 100'000;
constexpr auto kPatience = 300s;
constexpr char kUnit[] = "byte(s) for the unit";
constexpr int kQuickConnections = 20;

using Clients = std::vector<std::unique_ptr<LoopbackClient>>;

struct Case {
    const char* name;
    // What happens midway; clients that come then are kept there.
    std::function<void(Rig&, std::uint16_t port, Clients& others)> midway;
};

const Case kCases[] = {
    {"the unit resets the connection",
     [](Rig& rig, std::uint16_t, Clients&) { rig.sim.resetConnection(); }},
    {"the unit hangs up", [](Rig& rig, std::uint16_t, Clients&) { rig.sim.hangUp(); }},
    {"a second client replaces the first",
     [](Rig&, std::uint16_t port, Clients& others) {
         others.push_back(std::make_unique<LoopbackClient>(port));
     }},
    {"twenty quick connections replace the first",
     [](Rig&, std::uint16_t port, Clients& others) {
         for (int i = 0; i < kQuickConnections; ++i)
             others.push_back(std::make_unique<LoopbackClient>(port));
     }},
    {"the application leaves the front",
     [](Rig& rig, std::uint16_t, Clients&) { rig.bringAnotherApplicationToFront(); }},
};

std::size_t arrivedBytes(const fixtures::UnitSimulator& sim) {
    std::size_t bytes = 0;
    for (std::size_t connection = 0; connection < sim.connectionCount(); ++connection)
        bytes += BurstMessagesIn(sim.receivedOn(connection)).bytes();
    return bytes;
}

// The relay's drop lines, agent's and driver's.
std::string dropLines(const std::string& log) {
    std::istringstream lines(log);
    std::string line;
    std::string kept;
    while (std::getline(lines, line)) {
        if (line.find("relay 'daw-'") != std::string::npos &&
            line.find("dropped") != std::string::npos)
            kept += "    " + line + "\n";
    }
    return kept;
}

// Runs one case; false when bytes are left unaccounted for.
bool run(const Case& which, const Bytes& burst) {
    log::Capture log;
    Rig rig;
    const std::uint16_t port = rig.start();
    if (port == 0) {
        std::fprintf(stderr, "the driver never became ready\n");
        return false;
    }
    const std::string agent = "relay 'daw-' (port " + std::to_string(port) + ")";
    const std::string driver = "relay 'daw-'";
    auto client = std::make_unique<LoopbackClient>(port);
    Clients others;
    bool sent = false;
    std::thread sender([&] { sent = client->send(burst); });
    eventually([&] { return rig.sim.receivedSize() > burst.size() / 4; }, kPatience);
    which.midway(rig, port, others);
    sender.join();
    client.reset();

    const auto counted = [&](const std::string& subject) {
        return test_support::DroppedAsLogged(log.all(), subject, kUnit);
    };
    const auto accounted = [&] { return arrivedBytes(rig.sim) + counted(agent) + counted(driver); };
    eventually(
        [&] {
            return accounted() + test_support::CountedAsLogged(
                                     log.all(), "the connection to the unit", "byte(s) written",
                                     "not known to have arrived", "these") >=
                   burst.size();
        },
        kPatience);
    // The closing lines come once the drops have stopped.
    std::this_thread::sleep_for(log::DropReport::Timing{}.quiet + 500ms);
    const std::size_t arrived = arrivedBytes(rig.sim);
    const std::uint64_t byAgent = counted(agent);
    const std::uint64_t byDriver = counted(driver);
    const std::uint64_t notKnown = test_support::CountedAsLogged(
        log.all(), "the connection to the unit", "byte(s) written", "not known to have arrived",
        "these");
    const long long neither =
        static_cast<long long>(burst.size()) - static_cast<long long>(arrived + byAgent + byDriver);
    std::printf(
        "%s:\n  sent %zu B%s, arrived %zu B, counted %llu B (agent %llu, driver %llu), "
        "not known to have arrived %llu B, neither %lld B\n%s",
        which.name, burst.size(), sent ? "" : " (the send failed)", arrived,
        static_cast<unsigned long long>(byAgent + byDriver),
        static_cast<unsigned long long>(byAgent), static_cast<unsigned long long>(byDriver),
        static_cast<unsigned long long>(notKnown), neither, dropLines(log.all()).c_str());
    return sent && neither >= 0 && static_cast<std::uint64_t>(neither) <= notKnown;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t messages =
        argc > 1 ? static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10)) : kDefaultMessages;
    if (messages == 0) {
        std::fprintf(stderr, "usage: relay_accounting_bench [messages per burst]\n");
        return 2;
    }
    const Bytes burst = Burst(messages);
    std::printf("bursts of %zu messages (%zu bytes)\n", messages, burst.size());
    bool all = true;
    for (const Case& which : kCases)
        all = run(which, burst) && all;
    return all ? 0 : 1;
}
