/*
 * Keeps, per bridged endpoint, two disjoint sets of peer port names: live ones as last read from
 * JACK and pending ones still to be made again. Names move between the sets as ports go, come back
 * or are connected, and setLive() keeps each endpoint's sum of both at most kMaxPerEndpoint.
 */
#include "platform/midi/server/JackConnectionMemory.h"

namespace vnl::midi {

std::size_t JackConnectionMemory::setLive(EndpointRef endpoint,
                                          const std::vector<std::string>& ports) {
    Remembered& remembered = endpoints_[endpoint];
    remembered.live.clear();
    std::size_t beyond = 0;
    for (const auto& port : ports) {
        // A port read as live is first taken out of pending so it is counted once. The limit
        // counts pending names too: with 64 pending and none of them among `ports`, every port
        // here is counted beyond.
        remembered.pending.erase(port);
        if (remembered.live.size() + remembered.pending.size() >= kMaxPerEndpoint) {
            ++beyond;
            continue;
        }
        remembered.live.insert(port);
    }
    return beyond;
}

void JackConnectionMemory::portsWent(const std::vector<EndpointRef>& endpoints) {
    for (EndpointRef endpoint : endpoints) {
        auto found = endpoints_.find(endpoint);
        if (found == endpoints_.end())
            continue;
        Remembered& remembered = found->second;
        // merge moves the live names into pending; clear then empties live, including any name
        // merge leaves behind.
        remembered.pending.merge(remembered.live);
        remembered.live.clear();
    }
}

void JackConnectionMemory::made(EndpointRef endpoint, const std::string& port) {
    auto found = endpoints_.find(endpoint);
    // Only a name that is still pending moves to live, so a report for a name that was never
    // pending cannot grow the sets.
    if (found == endpoints_.end() || found->second.pending.erase(port) == 0)
        return;
    found->second.live.insert(port);
}

void JackConnectionMemory::keepOnly(const std::set<EndpointRef>& bridged) {
    std::erase_if(endpoints_, [&](const auto& entry) { return !bridged.contains(entry.first); });
}

std::vector<std::string> JackConnectionMemory::pending(EndpointRef endpoint) const {
    auto found = endpoints_.find(endpoint);
    if (found == endpoints_.end())
        return {};
    return {found->second.pending.begin(), found->second.pending.end()};
}

std::size_t JackConnectionMemory::pendingCount() const {
    std::size_t count = 0;
    for (const auto& [endpoint, remembered] : endpoints_)
        count += remembered.pending.size();
    return count;
}

std::vector<std::string> JackConnectionMemory::live(EndpointRef endpoint) const {
    auto found = endpoints_.find(endpoint);
    if (found == endpoints_.end())
        return {};
    return {found->second.live.begin(), found->second.live.end()};
}

}  // namespace vnl::midi
