// What the driver pushes to the configuration application's port: the first
// byte picks the message, the rest is its payload, which the messenger checks
// against the message table's sizes before it reads a field.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "VNLCommon/MessageCodes.h"
#include "app/model/VNLMessengerDelegate.h"
#include "app/model/VNL_PrivateMessenger.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualClock.h"
#include "platform/runloop/ManualScheduler.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

namespace message = vnl::common::message;

constexpr std::array kCodes = {
    message::kControlState, message::kCurrentControl, message::kConnectState,
    message::kStatusRequest, message::kRawData,
};

class IgnoringDelegate : public vnl::app::VNLMessengerDelegate {
  public:
    void hardwareControlChangeForGroup(std::uint32_t, std::uint32_t, std::uint32_t,
                                       std::int32_t) override {}
    void handleCurrentControlInfoForKeyset(std::uint32_t, std::uint32_t, std::uint32_t,
                                           std::uint32_t) override {}
    void handleConnectionStateChange(bool) override {}
    vnl::app::VNLModelData* modelData() const override { return nullptr; }
};

// The messenger with its port handler within reach.
class ExposedMessenger : public vnl::app::VNL_PrivateMessenger {
  public:
    using VNL_PrivateMessenger::VNL_PrivateMessenger;
    using VNL_PrivateMessenger::MessageCallbackForPort;
};

// The ports live in a folder of this process's own, removed when it ends;
// the driver's port is never there, so nothing is ever sent.
struct Application {
    static std::string privateRuntimeFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vnl-fuzz-XXXXXX").string();
        vnl::fuzz::require(mkdtemp(pattern.data()) != nullptr);
        setenv("XDG_RUNTIME_DIR", pattern.c_str(), 1);
        return pattern;
    }
    ~Application() {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    const std::string runtime = privateRuntimeFolder();
    vnl::runloop::Executor executor;
    vnl::runloop::ManualClock clock;
    vnl::runloop::ManualScheduler timers{clock};
    IgnoringDelegate delegate;
    ExposedMessenger messenger{{executor, timers}, vnl::common::kEditorClientID,
                               vnl::common::VNL_TesselCFMessagePortName,
                               delegate};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Application application;
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint32_t code = kCodes[input.byte() % kCodes.size()];
    application.messenger.MessageCallbackForPort(code, input.rest());
    return 0;
}
