#pragma once
// What the agent knows of the application in front: kept current by the
// front-application observer, read by the accessibility requests and the
// editor observation.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/plist/Value.h"

struct FrontApplicationInfo {
    pid_t processID = -1;
    std::uint32_t signature = vnl::plist::kUnknownFourCC;
    std::string bundleID;  // empty when the application has none
    std::optional<std::string> shortVersion;
};
