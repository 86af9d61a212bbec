// The message records the driver, the agent and the application exchange,
// read from a received payload. The first byte picks the record. A payload a
// record accepts must come out of it again unchanged by a second round: what
// one program writes, the other reads the same.

#include <array>
#include <memory>
#include <vector>

#include "VNLCommon/SResetSocketSpec.h"
#include "VNLCommon/SServerSpec.h"
#include "VNLCommon/STargetWindowRequestSpec.h"
#include "VNLCommon/SWindowRequestSpec.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::common::SMessageSpec;
using MakeRecord = std::unique_ptr<SMessageSpec> (*)();

template <class Record>
std::unique_ptr<SMessageSpec> make() {
    return std::make_unique<Record>();
}

constexpr std::array<MakeRecord, 16> kRecords = {
    &make<vnl::common::SServerSpec>,
    &make<vnl::common::SWindowRequestSpec>,
    &make<vnl::common::STargetWindowRequestSpec>,
    &make<vnl::common::SResetSocketSpec>,
    &make<vnl::common::SControlSpec>,
    &make<vnl::common::SCurrentControlInfoSpec>,
    &make<vnl::common::SPortConnectDisconnectSpec>,
    &make<vnl::common::SKeysetIndexSpec>,
    &make<vnl::common::SLayerIndexSpec>,
    &make<vnl::common::SOneIntSpec>,
    &make<vnl::common::STwoIntSpec>,
    &make<vnl::common::SThreeIntSpec>,
    &make<vnl::common::SPointSpec>,
    &make<vnl::common::SPointSizeSpec>,
    &make<vnl::common::STargetPointSizeSpec>,
    &make<vnl::common::SServerPortSpec>,
};

std::vector<std::uint8_t> copyOf(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const MakeRecord makeRecord = kRecords[input.byte() % kRecords.size()];
    auto received = makeRecord();
    if (!received->Deserialize(input.rest())) {
        return 0;
    }
    const auto written = copyOf(received->Serialize());
    vnl::fuzz::require(written.size() == received->SerialBufferSize() || written.empty());
    if (written.empty()) {
        return 0;
    }
    auto reread = makeRecord();
    vnl::fuzz::require(reread->Deserialize(written));
    vnl::fuzz::require(copyOf(reread->Serialize()) == written);
    return 0;
}
