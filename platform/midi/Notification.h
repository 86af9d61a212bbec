#pragma once

#include <string>

#include "platform/midi/Types.h"

namespace vnl::midi {

// A change of the MIDI setup, delivered to a client on its executor.
struct Notification {
    enum class Kind {
        DeviceAdded,    // a device entered the setup
        DeviceRemoved,  // a device left the setup, or the server went away
        // `property` of `object` changed (e.g. "offline"); "entities" when the
        // device got another entity.
        PropertyChanged,
    };
    Kind kind = Kind::PropertyChanged;
    DeviceRef device = kNoObject;  // the device the object belongs to
    ObjectRef object = kNoObject;
    std::string property;
    bool operator==(const Notification&) const = default;
};

}  // namespace vnl::midi
