#pragma once
// One driver plug-in opened from the drivers folder: its shared object stays
// loaded while this object lives, so drivers made by it (and every task or
// timer they left on an executor) must be gone before it is destroyed.

#include <dlfcn.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/midi/Driver.h"
#include "platform/midi/DriverHost.h"

namespace vnl::midi {

class DriverPlugin {
  public:
    // The plug-in at `path`, or nullopt when it cannot be opened, exports no
    // info record or factory, or was built for another interface version
    // (each logged with the path).
    static std::optional<DriverPlugin> open(const std::string& path);

    // The plug-in's file name without ".so"; it names the driver (its devices
    // belong to it in the stored setup).
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }

    // The driver for this system's type id, or nullptr when the factory gives
    // none (logged). Call it on the driver I/O executor.
    std::unique_ptr<Driver> create(DriverHost& host) const;

  private:
    struct Closer {
        void operator()(void* handle) const { dlclose(handle); }
    };

    DriverPlugin(std::string path, std::string name, std::string factoryName,
                 std::unique_ptr<void, Closer> handle, DriverFactory factory);

    std::string path_;
    std::string name_;
    std::string factoryName_;
    std::unique_ptr<void, Closer> handle_;
    DriverFactory factory_;
};

}  // namespace vnl::midi
