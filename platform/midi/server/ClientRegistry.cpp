#include "platform/midi/server/ClientRegistry.h"

#include <vector>

#include "platform/log/Log.h"
#include "platform/midi/Protocol.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;

// The server never waits long for one slow client: the others and the JACK
// bridge wait behind it.
constexpr ports::Timeout kPushTimeout = 10ms;

}  // namespace

std::uint32_t ClientRegistry::add(std::string name, std::unique_ptr<ports::RemotePort> port) {
    std::uint32_t id = nextId_++;
    VNL_LOG_LIMITED(LOG_DEBUG, "midi-server: client %u \"%s\" connected", id, name.c_str());
    clients_.emplace(id, Entry{std::move(name), std::move(port), {}});
    return id;
}

void ClientRegistry::remove(std::uint32_t id) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return;
    VNL_LOG_LIMITED(LOG_DEBUG, "midi-server: client %u \"%s\" left", id, it->second.name.c_str());
    clients_.erase(it);
}

bool ClientRegistry::connect(std::uint32_t id, EndpointRef source) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return false;
    it->second.sources.insert(source);
    return true;
}

bool ClientRegistry::disconnect(std::uint32_t id, EndpointRef source) {
    auto it = clients_.find(id);
    if (it == clients_.end())
        return false;
    it->second.sources.erase(source);
    return true;
}

void ClientRegistry::push(std::uint32_t id, Entry& client, std::uint32_t code,
                          const ports::Bytes& payload) {
    ports::Status status = client.port->send(code, payload, kPushTimeout);
    if (status == ports::Status::TimedOut && !client.warnedFull) {
        VNL_LOG_LIMITED(LOG_INFO, "midi-server: client %u \"%s\" is not reading; dropping its MIDI",
                        id, client.name.c_str());
        client.warnedFull = true;
    } else if (status == ports::Status::Ok) {
        client.warnedFull = false;
    }
}

void ClientRegistry::pushReceived(EndpointRef source, const PacketList& packets) {
    ports::Bytes payload;
    for (auto& [id, client] : clients_) {
        if (!client.sources.contains(source))
            continue;
        if (payload.empty()) {
            ByteWriter out;
            out.u32(source);
            protocol::writePackets(out, packets);
            payload = std::move(out).data();
        }
        push(id, client, protocol::kReceived, payload);
    }
    sweep();
}

void ClientRegistry::pushNotification(const Notification& notification) {
    ByteWriter out;
    protocol::writeNotification(out, notification);
    for (auto& [id, client] : clients_)
        push(id, client, protocol::kNotify, out.data());
    sweep();
}

void ClientRegistry::sweep() {
    std::vector<std::uint32_t> gone;
    for (const auto& [id, client] : clients_) {
        if (!client.port->isValid())
            gone.push_back(id);
    }
    for (std::uint32_t id : gone)
        remove(id);
}

}  // namespace vnl::midi
