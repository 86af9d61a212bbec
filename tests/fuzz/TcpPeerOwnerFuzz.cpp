// A /proc/net/tcp listing as the relay reads it to find who owns the far end
// of a loopback connection: the first twelve bytes give the two ends, the
// rest is the listing.

#include "platform/runloop/TcpPeerOwner.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

vnl::runloop::TcpPeerOwner::Endpoint endpointOf(vnl::fuzz::FuzzInput& input) {
    vnl::runloop::TcpPeerOwner::Endpoint end;
    for (int i = 0; i < 4; ++i) {
        end.address = end.address << 8 | input.byte();
    }
    end.port = static_cast<std::uint16_t>(input.byte() << 8 | input.byte());
    return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vnl::fuzz::FuzzInput input(data, size);
    const auto local = endpointOf(input);
    const auto remote = endpointOf(input);
    vnl::runloop::TcpPeerOwner::find(vnl::fuzz::asText(input.rest()), local, remote);
    return 0;
}
