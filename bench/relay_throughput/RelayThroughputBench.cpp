// relay_throughput_bench: what a keyset's relay carries from its TCP client to
// the unit, in bytes a second, beside the loopback TCP ceiling on the same
// machine in the same run.
//
// The driver runs in this process on the in-process MIDI system, connected to
// the unit simulator on loopback (a unit that reads as fast as it can); the
// agent serves the keyset's relay on a loopback port; the client sends each
// burst of distinct timecode-digit messages in one blocking send, as fast as
// TCP lets it. A burst is timed from just before the send until its last
// byte reached the unit, and checked whole and in order. The ceiling is the
// same burst from a client to a plain loopback reader that counts and
// discards, timed the same way. Figures: bytes a second per burst (median and
// slowest), and the relay's share of the ceiling.
// Usage: relay_throughput_bench [messages per burst] [bursts]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/relay_throughput/RelayRig.h"
#include "tests/fixtures/RelayBurst.h"

namespace {

using namespace vnl;
using namespace std::chrono_literals;
using namespace fixtures::relay_burst;
using bench_relay::Clock;
using bench_relay::eventually;
using bench_relay::seconds;
using fixtures::Bytes;
using test::LoopbackClient;

constexpr std::size_t kDefaultMessages = 100'000;
constexpr int kDefaultBursts = 5;
constexpr auto kBurstTimeout = 120s;

// A loopback reader that counts and discards what one client sends.
class CountingReader {
  public:
    CountingReader() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { read(); });
    }
    ~CountingReader() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    std::size_t received() const { return received_.load(); }

  private:
    void read() {
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0)
            return;
        std::vector<std::uint8_t> buffer(1 << 16);
        for (;;) {
            const ssize_t n = ::recv(peer, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            received_ += static_cast<std::size_t>(n);
        }
        ::close(peer);
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::size_t> received_{0};
    std::thread thread_;
};

struct Rates {
    double median = 0;
    double slowest = 0;
};

Rates ratesOf(std::vector<double> perSecond) {
    std::sort(perSecond.begin(), perSecond.end());
    return {perSecond[perSecond.size() / 2], perSecond.front()};
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t messages =
        argc > 1 ? static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10)) : kDefaultMessages;
    const int bursts = argc > 2 ? std::atoi(argv[2]) : kDefaultBursts;
    if (messages == 0 || bursts <= 0) {
        std::fprintf(stderr, "usage: relay_throughput_bench [messages per burst] [bursts]\n");
        return 2;
    }
    const Bytes burst = Burst(messages);

    std::vector<double> ceiling;
    for (int i = 0; i < bursts; ++i) {
        CountingReader reader;
        LoopbackClient client(reader.port());
        const auto begun = Clock::now();
        if (!client.send(burst) ||
            !eventually([&] { return reader.received() >= burst.size(); }, kBurstTimeout)) {
            std::fprintf(stderr, "the loopback reader did not get the burst\n");
            return 1;
        }
        ceiling.push_back(static_cast<double>(burst.size()) / seconds(Clock::now() - begun));
    }

    bench_relay::Rig rig;
    const std::uint16_t port = rig.start();
    if (port == 0) {
        std::fprintf(stderr, "the driver never became ready\n");
        return 1;
    }
    LoopbackClient client(port);
    if (!client.connected()) {
        std::fprintf(stderr, "the relay does not listen\n");
        return 1;
    }
    std::vector<double> relay;
    for (int i = 0; i < bursts; ++i) {
        const std::size_t before = rig.sim.receivedSize();
        const auto begun = Clock::now();
        const bool arrived =
            client.send(burst) &&
            eventually([&] { return rig.sim.receivedSize() >= before + burst.size(); },
                       kBurstTimeout);
        const auto ended = Clock::now();
        if (!arrived || !BurstMessagesIn(rig.sim.received(), before).wholeAndInOrder(messages)) {
            std::fprintf(stderr, "burst %d did not reach the unit whole and in order\n", i);
            return 1;
        }
        relay.push_back(static_cast<double>(burst.size()) / seconds(ended - begun));
    }

    const Rates tcp = ratesOf(ceiling);
    const Rates relayed = ratesOf(relay);
    std::printf("bursts of %zu messages (%zu bytes), %d each\n", messages, burst.size(), bursts);
    std::printf("loopback TCP ceiling: %.1f MB/s median, %.1f MB/s slowest\n", tcp.median / 1e6,
                tcp.slowest / 1e6);
    std::printf("relay, client to unit: %.2f MB/s median, %.2f MB/s slowest (%.0f k messages/s), "
                "%.1f %% of the ceiling\n",
                relayed.median / 1e6, relayed.slowest / 1e6,
                relayed.median / static_cast<double>(kMessageSize) / 1e3,
                100.0 * relayed.median / tcp.median);
    return 0;
}
