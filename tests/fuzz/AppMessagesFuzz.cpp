// What the driver pushes to the configuration application's port: the first
// byte picks the message, the rest is its payload, which the messenger checks
// against the message table's sizes before it reads a field.
//
// The rule it must follow, modelled here apart from its own code: 'VCtl' and
// 'CurC' carry four 32-bit fields and 'CnSt' one, least significant byte
// first; a payload of exactly that size reaches the controller once, with
// those fields; any other size, and every other code, reaches it not at all.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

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

constexpr std::size_t kFieldSize = 4;
constexpr std::size_t kControlFields = 4;
constexpr std::size_t kCurrentControlFields = 4;
constexpr std::size_t kConnectStateFields = 1;

// One call the controller received, as the code and its fields.
struct Call {
    std::uint32_t code = 0;
    std::vector<std::uint32_t> fields;
    bool operator==(const Call&) const = default;
};

class RecordingDelegate : public vnl::app::VNLMessengerDelegate {
  public:
    void hardwareControlChangeForGroup(std::uint32_t group, std::uint32_t control,
                                       std::uint32_t axis, std::int32_t value) override {
        calls.push_back({message::kControlState,
                         {group, control, axis, static_cast<std::uint32_t>(value)}});
    }
    void handleCurrentControlInfoForKeyset(std::uint32_t keyset, std::uint32_t layer,
                                           std::uint32_t group, std::uint32_t control) override {
        calls.push_back({message::kCurrentControl, {keyset, layer, group, control}});
    }
    void handleConnectionStateChange(bool connected) override {
        calls.push_back({message::kConnectState, {connected ? 1u : 0u}});
    }
    vnl::app::VNLModelData* modelData() const override { return nullptr; }

    std::vector<Call> calls;
};

std::uint32_t fieldAt(std::span<const std::uint8_t> payload, std::size_t index) {
    std::uint32_t value = 0;
    for (std::size_t byte = kFieldSize; byte-- > 0;) {
        value = value << 8 | payload[index * kFieldSize + byte];
    }
    return value;
}

// What the controller should have been told of one message.
std::vector<Call> expectedCalls(std::uint32_t code, std::span<const std::uint8_t> payload) {
    std::size_t fields = 0;
    if (code == message::kControlState)
        fields = kControlFields;
    else if (code == message::kCurrentControl)
        fields = kCurrentControlFields;
    else if (code == message::kConnectState)
        fields = kConnectStateFields;
    if (fields == 0 || payload.size() != fields * kFieldSize)
        return {};
    Call call{code, {}};
    for (std::size_t i = 0; i < fields; ++i) {
        call.fields.push_back(fieldAt(payload, i));
    }
    if (code == message::kConnectState)
        call.fields[0] = call.fields[0] != 0 ? 1 : 0;
    return {call};
}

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
    RecordingDelegate delegate;
    ExposedMessenger messenger{{executor, timers}, vnl::common::kEditorClientID,
                               vnl::common::VNL_TesselCFMessagePortName,
                               delegate};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Application application;
    vnl::fuzz::FuzzInput input(data, size);
    const std::uint32_t code = kCodes[input.byte() % kCodes.size()];
    const auto payload = input.rest();
    application.delegate.calls.clear();
    application.messenger.MessageCallbackForPort(code, payload);
    vnl::fuzz::require(application.delegate.calls == expectedCalls(code, payload));
    return 0;
}
