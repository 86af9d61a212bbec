#include "platform/midi/server/JackBridge.h"

#include <chrono>

#include "platform/log/Log.h"
#include "platform/midi/server/JackMessages.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;

// JACK→driver latency is at most this on top of one JACK period.
constexpr auto kPollInterval = 1ms;
constexpr auto kRetryInterval = 2s;

std::vector<JackEntityClient::PortSpec> portsOf(const std::vector<EndpointInfo>& endpoints,
                                                const char* suffix) {
    std::vector<JackEntityClient::PortSpec> ports;
    for (std::size_t i = 0; i < endpoints.size(); ++i) {
        std::string name = endpoints[i].name + " " + suffix;
        if (endpoints.size() > 1)
            name += " " + std::to_string(i + 1);
        ports.push_back({endpoints[i].ref, std::move(name)});
    }
    return ports;
}

}  // namespace

JackBridge::JackBridge(runloop::Executor& executor, MidiSetup& setup, SendToDriver send)
    : executor_(executor), setup_(setup), send_(std::move(send)) {
    JackMessages::install();
}

JackBridge::~JackBridge() {
    pollTimer_.cancel();
    retryTimer_.cancel();
    closeAll();
}

std::map<EntityRef, JackEntityClient::Spec> JackBridge::wanted() const {
    std::map<EntityRef, JackEntityClient::Spec> specs;
    for (const auto& device : setup_.snapshot()) {
        std::vector<const EntityInfo*> visible;
        for (const auto& entity : device.entities) {
            if (!entity.isPrivate)
                visible.push_back(&entity);
        }
        for (const EntityInfo* entity : visible) {
            std::string name = device.name;
            if (visible.size() > 1)
                name += " " + entity->name;
            specs.emplace(entity->ref,
                          JackEntityClient::Spec{std::move(name), portsOf(entity->sources, "out"),
                                                 portsOf(entity->destinations, "in")});
        }
    }
    return specs;
}

void JackBridge::sync() {
    auto want = wanted();
    std::erase_if(clients_, [&](const auto& entry) {
        auto it = want.find(entry.first);
        return it == want.end() || !(it->second == entry.second->spec());
    });
    bool serverMissing = false;
    bool complete = true;
    for (const auto& [entity, spec] : want) {
        if (clients_.contains(entity))
            continue;
        if (serverMissing) {
            complete = false;
            continue;
        }
        if (auto client = JackEntityClient::open(spec, serverMissing)) {
            clients_.emplace(entity, std::move(client));
        } else {
            complete = false;
        }
    }
    const bool changed = serverMissing_ != serverMissing;
    passJackMessages(changed);
    if (changed && serverMissing) {
        log::info(
            "JACK bridge: no JACK server is running; applications cannot see the MIDI "
            "ports of midi-server until one starts");
    }
    serverMissing_ = serverMissing;
    updateTimers(!complete);
}

void JackBridge::updateTimers(bool retry) {
    if (clients_.empty()) {
        pollTimer_.cancel();
    } else if (!pollTimer_.active()) {
        pollTimer_ = executor_.startRepeating(kPollInterval, [this] { poll(); });
    }
    if (!retry) {
        retryTimer_.cancel();
    } else if (!retryTimer_.active()) {
        retryTimer_ = executor_.startRepeating(kRetryInterval, [this] { sync(); });
    }
}

void JackBridge::passJackMessages(bool logThem) {
    const auto said = JackMessages::take();
    if (!logThem) {
        return;
    }
    for (const auto& line : said.lines) {
        log::info("JACK: %s", line.c_str());
    }
    if (said.dropped > 0) {
        log::info("JACK: \u2026 %zu more lines", said.dropped);
    }
}

void JackBridge::closeAll() {
    clients_.clear();
}

void JackBridge::poll() {
    for (const auto& [entity, client] : clients_) {
        if (client->shutDown()) {
            passJackMessages(true);
            log::info("JACK bridge: the JACK server went away");
            closeAll();
            updateTimers(true);
            return;
        }
    }
    std::map<EndpointRef, PacketList> outgoing;
    const Timestamp stamp = now();
    for (const auto& [entity, client] : clients_) {
        client->drain([&](EndpointRef destination, std::span<const std::uint8_t> message) {
            outgoing[destination].add(stamp, message);
        });
    }
    for (auto& [destination, packets] : outgoing)
        send_(destination, std::move(packets));
}

void JackBridge::received(EndpointRef source, const PacketList& packets) {
    for (const auto& [entity, client] : clients_) {
        if (!client->hasSource(source))
            continue;
        for (const auto& packet : packets)
            client->push(source, packet.bytes);
    }
}

}  // namespace vnl::midi
