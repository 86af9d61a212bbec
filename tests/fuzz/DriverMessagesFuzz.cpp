// Messages from the configuration application and the agent as the driver's
// messenger reads them: the first four bytes are the code as its characters
// ("ChCo"), the rest is the payload. The handlers act on the product I/O
// processor's default model, made afresh per input.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "VNLCommon/MessageCodes.h"
#include "VNL_MIDI_Drivers/core/DriverContext.h"
#include "VNL_MIDI_Drivers/core/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/core/TesselMessenger.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualClock.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Calls the handlers straight, as the port would.
class FuzzedMessenger : public TesselMessenger {
  public:
    using TesselMessenger::MessageCallback;
    using TesselMessenger::TesselMessenger;
};

// The messenger's ports live in a folder of this run's own, so that no other
// program's agent or client is ever reached.
struct Messaging {
    Messaging() {
        std::string folder = (std::filesystem::temp_directory_path() / "vnl-fuzz-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) {
            std::abort();
        }
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        messenger = std::make_unique<FuzzedMessenger>(
            context, loop, clock, vnl::common::VNL_TesselCFMessagePortName,
            vnl::common::VNL_TesselServerCFMessagePortName);
        context.SetMessenger(messenger.get());
    }

    vnl::runloop::Executor loop;
    vnl::runloop::ManualClock clock;
    DriverContext context;
    std::unique_ptr<FuzzedMessenger> messenger;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Messaging messaging;
    vnl::fuzz::FuzzInput input(data, size);
    std::uint32_t code = 0;
    for (const std::uint8_t c : input.take(sizeof code)) {
        code = (code << 8) | c;
    }
    TesselIOProcessor processor(messaging.context, nullptr);
    messaging.messenger->MessageCallback(code, input.rest());
    return 0;
}
