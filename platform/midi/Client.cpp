/*
 * Finds a device by exact name in one devices() snapshot and passes on that call's error status.
 */
#include "platform/midi/Client.h"

namespace vnl::midi {

Result<DeviceInfo> Client::findDevice(std::string_view name) {
    auto all = devices();
    if (!all)
        return all.status();
    for (auto& device : all.value()) {
        if (device.name == name)
            return std::move(device);
    }
    return Status::NotFound;
}

}  // namespace vnl::midi
