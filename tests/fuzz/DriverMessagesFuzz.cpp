// Messages from the configuration application and the agent as the driver's
// messenger reads them: the first four bytes are the code as its characters
// ("ChCo"), the rest is the payload. The handlers act on the product I/O
// processor's default model, made afresh per input, and must leave it as
// DriverMessageChecks.h says.

#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "tests/fuzz/DriverMessageChecks.h"
#include "tests/fuzz/DriverPortFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vnl::fuzz::DriverPortFixture port;
    vnl::fuzz::FuzzInput input(data, size);
    std::uint32_t code = 0;
    for (const std::uint8_t c : input.take(sizeof code)) {
        code = (code << 8) | c;
    }
    TesselIOProcessor processor(port.context, nullptr);
    const auto payload = input.rest();
    const auto before = vnl::fuzz::shapeOf(port.context);
    const auto reply = port.messenger->MessageCallback(code, payload);
    vnl::fuzz::checkDriverMessage(code, payload.size(), before, vnl::fuzz::shapeOf(port.context),
                                  reply);
    return 0;
}
