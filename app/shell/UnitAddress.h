#pragma once
// The Ethernet unit's IPv4 address as the user enters it, four numbers 0 to
// 255. The driver opens one TCP connection to it, so it must name one
// machine: "this network" (0.x.x.x), multicast (224 to 239) and the reserved
// and broadcast addresses (240 and above) name none, and a connection to
// them fails or reaches something other than the unit.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace vnl::shell {

class UnitAddress {
  public:
    using Parts = std::array<std::uint32_t, 4>;

    // Why the driver cannot connect to the address, for the user; none when
    // it can.
    static std::optional<QString> refusal(const Parts& parts);
};

}  // namespace vnl::shell
