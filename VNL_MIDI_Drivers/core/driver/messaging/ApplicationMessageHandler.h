#pragma once
// The configuration application's messages that change the driver's model: the
// 24-channel unit's banks, button groups, LCD buttons and their displays, the
// per-keyset R/B order and relay port. The product's messenger owns it and
// hands it these codes. Payloads are property lists; one that cannot be read
// is logged and changes nothing. A keyset, layer or control that does not
// exist is refused (logged where the application named it), never
// redirected.

#include <cstdint>
#include <span>

class DriverContext;
class Tessel_DriverModelData;

class ApplicationMessageHandler {
  public:
    // Changes the context's model.
    explicit ApplicationMessageHandler(DriverContext& context);

    // 'KyBk', 'KyPB', 'KyAB': the banks of the 24-channel unit.
    void HandleTesselKyMessage(std::uint32_t code, std::uint32_t value);
    void HandleUpdateTesselKyGroups(std::span<const std::uint8_t> data);
    void HandleUpdateTesselLCDButtonsAndDisplays(std::span<const std::uint8_t> data);
    void HandleReverseRBButtons(std::uint32_t keysetIndex, bool reversed);
    // Stores the keyset's relay port and tells the agent ('VStP').
    void HandleChangeAppEthernetPort(std::uint32_t keysetIndex, std::int32_t port);

  private:
    Tessel_DriverModelData* Model() const;

    DriverContext& context_;
};
