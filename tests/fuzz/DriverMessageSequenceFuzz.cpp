// Runs of messages to the driver's port, one after another on one I/O
// processor, as a configuration application and an agent send them over a
// session: keysets added, changed and deleted between edits of their
// controls. Each message is its code as four characters ("VAdK"; four bytes
// that name no message the driver receives pick one of those, or a code it
// does not know), two bytes of payload length (least significant first) and
// the payload. After every message the driver must
// hold what DriverMessageChecks.h says; after the run it still answers a
// status request.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "tests/fuzz/DriverMessageChecks.h"
#include "tests/fuzz/DriverPortFixture.h"

namespace {

namespace message = vnl::common::message;

constexpr std::uint32_t kUnknownCode = 0x3F3F3F3F;  // "????"
constexpr std::size_t kFlagSize = 4;

// Every code the driver receives, once, and one it does not know.
std::vector<std::uint32_t> incomingCodes() {
    std::vector<std::uint32_t> codes;
    for (const auto& info : vnl::common::MessageTable()) {
        if (vnl::fuzz::incomingMessage(info.code) != nullptr &&
            std::find(codes.begin(), codes.end(), info.code) == codes.end())
            codes.push_back(info.code);
    }
    codes.push_back(kUnknownCode);
    return codes;
}

std::uint32_t codeOf(vnl::fuzz::FuzzInput& input, const std::vector<std::uint32_t>& codes) {
    std::uint32_t code = 0;
    for (const std::uint8_t c : input.take(sizeof code)) {
        code = (code << 8) | c;
    }
    return vnl::fuzz::incomingMessage(code) != nullptr ? code : codes[code % codes.size()];
}

std::size_t payloadLength(vnl::fuzz::FuzzInput& input) {
    const std::size_t low = input.byte();
    return low | static_cast<std::size_t>(input.byte()) << 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vnl::fuzz::DriverPortFixture port;
    static const std::vector<std::uint32_t> codes = incomingCodes();
    vnl::fuzz::FuzzInput input(data, size);
    TesselIOProcessor processor(port.context, nullptr);
    while (!input.empty()) {
        const std::uint32_t code = codeOf(input, codes);
        const std::size_t length = payloadLength(input);
        const auto payload = input.take(length);
        const auto before = vnl::fuzz::shapeOf(port.context);
        const auto reply = port.messenger->MessageCallback(code, payload);
        vnl::fuzz::checkDriverMessage(code, payload.size(), before,
                                      vnl::fuzz::shapeOf(port.context), reply);
    }
    const auto status = port.messenger->MessageCallback(message::kConnectStatusRequest, {});
    vnl::fuzz::require(status && status->size() == kFlagSize);
    return 0;
}
