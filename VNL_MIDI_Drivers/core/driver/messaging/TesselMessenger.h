#pragma once
// The product's messenger: it takes the codes of this product's units first
// (the 24-channel unit's banks, button groups and LCD buttons, stand-alone
// use of the expansion units, the unit's address, per-keyset R/B order and
// relay port) and hands every other code to VNL_Messenger. Its handlers act
// only when the driver's I/O processor is the product's: the stand-alone
// states and the unit's address change that processor, the model changes go
// to the messenger's ApplicationMessageHandler.

#include "VNL_MIDI_Drivers/core/driver/messaging/ApplicationMessageHandler.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"

class TesselIOProcessor;

class TesselMessenger : public VNL_Messenger {
  public:
    using VNL_Messenger::VNL_Messenger;

  protected:
    Reply MessageCallback(std::uint32_t code, std::span<const std::uint8_t> payload) override;

  private:
    TesselIOProcessor* ProductIOProcessor() const;

    void HandleTesselKyMessage(std::uint32_t code, std::span<const std::uint8_t> payload);
    void HandleChangeStandaloneState(std::uint32_t code, std::span<const std::uint8_t> payload);
    void HandleTesselKyDictionary(std::uint32_t code, std::span<const std::uint8_t> payload);
    void HandleResetSocketMessage(std::span<const std::uint8_t> payload);
    // 'ApEP' and 'RvRB': "VNLKeysetIndex" and "VNLPropVal".
    void HandleKeysetProperty(std::uint32_t code, std::span<const std::uint8_t> payload);

    ApplicationMessageHandler applicationMessages_{Context()};
};
