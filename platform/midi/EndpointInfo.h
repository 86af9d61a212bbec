#pragma once

#include <string>

#include "platform/midi/Types.h"

namespace vnl::midi {

// A source or destination as a client sees it.
struct EndpointInfo {
    EndpointRef ref = kNoObject;
    std::string name;
    bool operator==(const EndpointInfo&) const = default;
};

}  // namespace vnl::midi
