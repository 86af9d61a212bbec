// The JACK bridge's memory of its ports' connections, fed what other JACK
// applications choose: any port names, connected and undone in any order, the
// server coming and going. Each endpoint keeps at most its limit, and never
// holds one connection as both live and pending.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/midi/server/JackConnectionMemory.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::midi::EndpointRef;
using vnl::midi::JackConnectionMemory;

constexpr EndpointRef kEndpoints = 3;
constexpr std::size_t kMaxNames = 96;
constexpr std::size_t kMaxNameLength = 12;

EndpointRef endpointOf(vnl::fuzz::FuzzInput& input) {
    return 1 + input.byte() % kEndpoints;
}

std::string nameOf(vnl::fuzz::FuzzInput& input) {
    return std::string(vnl::fuzz::asText(input.take(input.byte() % kMaxNameLength)));
}

void check(const JackConnectionMemory& memory) {
    for (EndpointRef endpoint = 1; endpoint <= kEndpoints; ++endpoint) {
        const auto live = memory.live(endpoint);
        const auto pending = memory.pending(endpoint);
        vnl::fuzz::require(live.size() + pending.size() <= JackConnectionMemory::kMaxPerEndpoint);
        for (const auto& port : live)
            vnl::fuzz::require(std::find(pending.begin(), pending.end(), port) == pending.end());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    JackConnectionMemory memory;
    while (!input.empty()) {
        switch (input.byte() % 4) {
            case 0: {
                const EndpointRef endpoint = endpointOf(input);
                std::vector<std::string> ports(input.byte() % kMaxNames);
                for (auto& port : ports)
                    port = nameOf(input);
                memory.setLive(endpoint, ports);
                break;
            }
            case 1:
                memory.portsWent({endpointOf(input)});
                break;
            case 2: {
                const EndpointRef endpoint = endpointOf(input);
                memory.made(endpoint, nameOf(input));
                break;
            }
            default:
                memory.keepOnly({endpointOf(input)});
                break;
        }
        check(memory);
    }
    return 0;
}
