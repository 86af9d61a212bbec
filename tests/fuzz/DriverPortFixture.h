#pragma once
// The driver's messenger as the fuzz targets reach it: its handlers called
// straight, as its port would call them, with its ports in a folder of the
// run's own (removed at the end), so that no other program's agent or client
// is ever reached.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "VNLCommon/MessageCodes.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/TesselMessenger.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualClock.h"
#include "tests/fuzz/FuzzInput.h"

namespace vnl::fuzz {

class FuzzedMessenger : public TesselMessenger {
  public:
    using TesselMessenger::MessageCallback;
    using TesselMessenger::TesselMessenger;
};

struct DriverPortFixture {
    static std::string privateRuntimeFolder() {
        std::string folder = (std::filesystem::temp_directory_path() / "vnl-fuzz-XXXXXX").string();
        require(mkdtemp(folder.data()) != nullptr);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        return folder;
    }

    DriverPortFixture() {
        messenger = std::make_unique<FuzzedMessenger>(
            context, loop, clock, vnl::common::VNL_TesselCFMessagePortName,
            vnl::common::VNL_TesselServerCFMessagePortName);
        context.SetMessenger(messenger.get());
    }
    ~DriverPortFixture() {
        context.SetMessenger(nullptr);
        messenger.reset();
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }

    const std::string runtime = privateRuntimeFolder();
    vnl::runloop::Executor loop;
    vnl::runloop::ManualClock clock;
    DriverContext context;
    std::unique_ptr<FuzzedMessenger> messenger;
};

}  // namespace vnl::fuzz
