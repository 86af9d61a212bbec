#pragma once
// The generic application's messages to the driver: the keyset and layer
// being edited, the emulation mode, per-control and per-display changes, whole
// keysets, the owner keyset, the unit's address; and the two requests, the
// driver's edit position ('RqCC') and its connection state ('Cnct').
//
// Property-list messages carry one XML dictionary whose integers are numbers.

#include <cstdint>
#include <string_view>

#include "app/model/VNL_CarbonCocoaMessenger.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class VNLAction;
class VNLKeyset;
class VNLModelData;

// What a per-control change carries, and so which message it is.
enum class ControlProperty : std::uint32_t {
    Action = 0,               // 'InAc'
    Latch = 1,                // 'ChLa'
    OnColor = 2,              // 'ChCo'
    Brightness = 3,           // 'ChBr'
    UserName = 4,             // 'ChUN'
    OffColor = 5,             // 'COfC'
    JogSensitivity = 6,       // 'ChJS'
    JoystickSensitivity = 7,  // 'ChJy'
};

// What a per-keyset change carries.
enum class KeysetProperty : std::uint32_t {
    ReverseRBButtons = 0,  // 'RvRB'
    AppEthernetPort = 1,   // 'ApEP'
};

class VNL_PrivateMessenger : public VNL_CarbonCocoaMessenger {
  public:
    VNL_PrivateMessenger(MessengerLoop loop, std::uint32_t localID, std::string remotePortName,
                         VNLMessengerDelegate& owner);

    // The owner's model, asked afresh each time (the owner may replace it).
    VNLModelData* modelData() const { return delegate().modelData(); }

    bool sendChangeEditKeysetMessage(std::int64_t keyset);
    bool sendChangeEditLayerMessage(std::int64_t layer);
    bool sendEmulationModeMessage(std::uint64_t mode);

    bool sendProperties(const plist::Dict& properties, std::uint32_t code);

    // Sends the control's current value of the property; false, and nothing
    // sent, when the control lacks it or there is no such control.
    bool updateProperty(ControlProperty property, std::int64_t keyset, std::int64_t layer,
                        std::int64_t group, std::int64_t control);
    bool updateProperty(KeysetProperty property, std::int64_t value, std::int64_t keyset);
    // No action sends the no-display-function placeholder.
    bool updateDisplayAction(const VNLAction* action, std::int64_t keyset, std::int64_t layer,
                             std::int64_t group, std::int64_t display);

    bool sendAddKeysetMessage(std::int64_t index, const VNLKeyset& keyset);
    bool sendUpdateKeysetMessage(std::int64_t index, const VNLKeyset& keyset);
    bool sendDeleteKeysetMessage(std::int64_t index);

    bool sendResetSocketMessage(std::string_view address, std::uint32_t port);
    bool sendOwnerKeysetChange(bool hasOwner, std::string_view bundleID, std::uint32_t signature);

    // The driver's edit position ('RqCC'); false, and the four left as they
    // were, when it did not answer in time or answered with something that is
    // not a position.
    bool requestKeyset(std::uint32_t& keyset, std::uint32_t& layer, std::uint32_t& group,
                       std::uint32_t& control);
    // The driver's connection to the unit ('Cnct'); false when it did not
    // answer, with connected cleared.
    bool requestConnectStatus(bool& connected);

  protected:
    // 'CnSt' and 'CurC'; the rest goes to the base.
    void MessageCallbackForPort(std::uint32_t code, std::span<const std::uint8_t> data) override;

    bool sendKeysetMessage(std::uint32_t code, std::int64_t index, const VNLKeyset& keyset);
    // A dictionary that addresses one control or display.
    static plist::Dict controlPath(std::int64_t keyset, std::int64_t layer, std::int64_t group,
                                   std::int64_t control);
    // True when the reply to a request has the size the table gives.
    bool hasReplySize(std::uint32_t code, const ports::Bytes& reply);
};

}  // namespace vnl::app
