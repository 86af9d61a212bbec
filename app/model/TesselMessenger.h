#pragma once
// The product's messenger, the one the application makes: client 'Tesl'
// talking to the driver's port "VNL_Tessel", with the product's messages for
// the stand-alone expansion units and the 24-channel unit.

#include "app/model/VNL_PrivateMessenger.h"

namespace vnl::app {

class TesselMessenger final : public VNL_PrivateMessenger {
  public:
    TesselMessenger(MessengerLoop loop, VNLMessengerDelegate& controller);

    // 'VSKD', 'VKDW', 'VKD2', 'VNKy': 1 or 0.
    bool sendStandaloneKDState(bool on);
    bool sendStandaloneKDWState(bool on);
    bool sendStandaloneKDW2State(bool on);
    bool sendStandaloneKyState(bool on);

    // 'KyBk', 'KyPB', 'KyAB'.
    bool sendChangeTesselKyBankMessage(std::uint32_t bank);
    bool sendChangeTesselKyParamBankMessage(std::uint32_t bank);
    bool sendChangeTesselKyActionBankMessage(std::uint32_t bank);

    // 'VUKy': the layer's button-group dictionaries.
    bool sendUpdateTesselKyGroupsMessage(const plist::Array& groups, std::int64_t keyset);
    // 'VU2B': control and display archives under the same decimal keys.
    bool updateTesselKyLCDButtons(const plist::Dict& buttons, const plist::Dict& displays,
                                  std::int64_t keyset, std::int64_t layer);

  private:
    bool sendOneInt(std::uint32_t code, std::uint32_t value);
};

}  // namespace vnl::app
