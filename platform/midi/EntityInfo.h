#pragma once

#include <string>
#include <vector>

#include "platform/midi/EndpointInfo.h"
#include "platform/midi/Types.h"

namespace vnl::midi {

// An entity of a device as a client sees it, with its endpoints in order.
struct EntityInfo {
    EntityRef ref = kNoObject;
    std::string name;
    bool isPrivate = false;
    bool embedded = false;
    std::vector<EndpointInfo> sources;
    std::vector<EndpointInfo> destinations;
    bool operator==(const EntityInfo&) const = default;
};

}  // namespace vnl::midi
