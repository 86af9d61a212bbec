#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/midi/EntityInfo.h"
#include "platform/midi/Types.h"

namespace vnl::midi {

// A device of the MIDI setup as a client sees it, with its entities in order.
struct DeviceInfo {
    DeviceRef ref = kNoObject;
    std::string name;
    std::string model;
    std::string manufacturer;
    std::string image;
    bool offline = false;
    std::vector<EntityInfo> entities;

    // The first entity named exactly `name`, or nullptr.
    const EntityInfo* findEntity(std::string_view entityName) const {
        for (const auto& entity : entities) {
            if (entity.name == entityName)
                return &entity;
        }
        return nullptr;
    }
    bool operator==(const DeviceInfo&) const = default;
};

}  // namespace vnl::midi
