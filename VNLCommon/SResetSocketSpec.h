#pragma once
// 'RSoc': a new address and port for the Ethernet unit, written by the
// configuration application.
//
// Wire form: the IPv4 address as ASCII text of at most 31 characters with its
// zero, then the port. An address that is not such text is written empty (a
// lone zero byte). Readers also take the short form of the port's four bytes
// alone; the address is then empty.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "VNLCommon/SMessageSpec.h"
#include "VNLCommon/VNL_SimpleWriteStream.h"

namespace vnl::common {

class SResetSocketSpec : public SMessageSpec {
  public:
    static constexpr std::size_t kMaxAddressLength = 31;
    static constexpr std::uint32_t kPortOnlySize = 4;

    SResetSocketSpec();
    SResetSocketSpec(std::string_view address, std::uint32_t port);

    std::span<const std::uint8_t> Serialize() override;
    bool Deserialize(std::span<const std::uint8_t> payload) override;

    // Empty when the payload carried none.
    const std::string& Address() const { return address_; }
    std::uint32_t Port() const { return port_; }

  private:
    std::string address_;
    std::uint32_t port_ = 0;
    VNL_SimpleWriteStream serialized_{kMaxAddressLength + 1 + kPortOnlySize};
};

}  // namespace vnl::common
