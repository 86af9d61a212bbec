// A /proc/net/tcp listing as the relay reads it to find who owns the far end
// of a loopback connection: the first twelve bytes give the two ends, the
// next four an owner, the rest is the listing.
//
// Besides surviving any listing, the reader must follow the rule it serves:
// the owner is that of the first line whose own end and far end are the two
// ends asked for. So a well-formed line for the pair, put first, always wins;
// put last, it answers only when nothing before it did; and the line of the
// connection's other direction (ends swapped) is never taken for it.

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/runloop/TcpPeerOwner.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

using vnl::runloop::TcpPeerOwner;

TcpPeerOwner::Endpoint endpointOf(vnl::fuzz::FuzzInput& input) {
    TcpPeerOwner::Endpoint end;
    for (int i = 0; i < 4; ++i) {
        end.address = end.address << 8 | input.byte();
    }
    end.port = static_cast<std::uint16_t>(input.byte() << 8 | input.byte());
    return end;
}

uid_t ownerOf(vnl::fuzz::FuzzInput& input) {
    uid_t owner = 0;
    for (int i = 0; i < 4; ++i) {
        owner = owner << 8 | input.byte();
    }
    return owner;
}

// One line as the kernel writes it, with the columns the reader skips.
std::string listingLine(TcpPeerOwner::Endpoint own, TcpPeerOwner::Endpoint far, uid_t owner) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "   7: %08" PRIX32 ":%04X %08" PRIX32
                  ":%04X 01 00000000:00000000 00:00000000 00000000 %5u        0 12340 1 "
                  "0000000000000000 20 4 30 10 -1",
                  own.address, static_cast<unsigned>(own.port), far.address,
                  static_cast<unsigned>(far.port), static_cast<unsigned>(owner));
    return line;
}

bool sameEnd(TcpPeerOwner::Endpoint a, TcpPeerOwner::Endpoint b) {
    return a.address == b.address && a.port == b.port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vnl::fuzz::require;
    vnl::fuzz::FuzzInput input(data, size);
    const auto local = endpointOf(input);
    const auto remote = endpointOf(input);
    const uid_t owner = ownerOf(input);
    const std::string table(vnl::fuzz::asText(input.rest()));

    const auto found = TcpPeerOwner::find(table, local, remote);
    const std::string ours = listingLine(local, remote, owner);
    require(TcpPeerOwner::find(ours + "\n" + table, local, remote) == owner);
    require(TcpPeerOwner::find(table + "\n" + ours, local, remote) == found.value_or(owner));
    if (!sameEnd(local, remote)) {
        const std::string otherDirection = listingLine(remote, local, owner);
        require(TcpPeerOwner::find(otherDirection + "\n" + table, local, remote) == found);
    }
    return 0;
}
