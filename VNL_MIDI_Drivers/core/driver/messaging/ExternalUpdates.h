#pragma once
// What the configuration application and the agent change in the running
// driver, after the messenger (which owns it) has read the message and
// checked that the model has what it names and that the driver has its I/O
// processor: the keyset and layer being edited, the control the editor
// selects, bytes from a keyset's relay for the unit, single controls' actions
// and properties (colours and sensitivities only where the product's controls
// have them), whole keysets, the owner keyset, the emulation mode and the
// modifier function. What the processor keeps (the current control) and the
// steps of its road to the unit it reaches through the context: without a
// processor or a model, 'ChEK', 'ChEL', 'VCtl' and 'VDat' change nothing.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "VNLCommon/SServerSpec.h"

namespace vnl::plist {
class Dict;
}

class DriverContext;
class VNL_DriverControl;
class VNL_DriverModelData;

class ExternalUpdates {
  public:
    // Room for what one 'VDat' puts on the unit.
    static constexpr std::size_t kRelayOutputSize = vnl::common::SServerSpec::kMaxUnitBytes;

    explicit ExternalUpdates(DriverContext& context);

    // 'ChEK', 'ChEL', 'VCtl', 'VDat'; other codes are ignored.
    void HandleExternalMessage(std::uint32_t code, std::span<const std::uint8_t> payload);

    void UpdateControlAction(const vnl::plist::Dict& action, std::uint32_t keyset,
                             std::uint32_t layer, std::uint32_t group, std::uint32_t control);
    void UpdateDisplayAction(const vnl::plist::Dict& action, std::uint32_t keyset,
                             std::uint32_t layer, std::uint32_t group, std::uint32_t display);
    void UpdateControlUserName(std::string_view name, std::uint32_t keyset, std::uint32_t layer,
                               std::uint32_t group, std::uint32_t control);
    void UpdateControlLatch(bool latched, std::uint32_t keyset, std::uint32_t layer,
                            std::uint32_t group, std::uint32_t control);
    void UpdateControlBrightness(std::uint32_t brightness, std::uint32_t keyset,
                                 std::uint32_t layer, std::uint32_t group, std::uint32_t control);
    void UpdateJogSensitivity(std::int32_t sensitivity, std::uint32_t keyset, std::uint32_t layer,
                              std::uint32_t group, std::uint32_t control);
    void UpdateControlColor(std::uint32_t colour, std::uint32_t keyset, std::uint32_t layer,
                            std::uint32_t group, std::uint32_t control);
    void UpdateControlOffColor(std::uint32_t colour, std::uint32_t keyset, std::uint32_t layer,
                               std::uint32_t group, std::uint32_t control);
    void UpdateJoystickSensitivity(std::int32_t sensitivity, std::uint32_t keyset,
                                   std::uint32_t layer, std::uint32_t group, std::uint32_t control);

    // A keyset built from the dictionary goes in at (or replaces the one at)
    // index and is selected.
    void AddKeyset(std::uint32_t index, const vnl::plist::Dict& keyset);
    void UpdateKeyset(std::uint32_t index, const vnl::plist::Dict& keyset);
    // The model refuses to delete its only keyset.
    void DeleteKeyset(std::uint32_t index);
    void ChangeOwnerKeyset(const vnl::plist::Dict& owner);
    void ChangeEmulationMode(std::uint32_t mode);
    void ChangeModifierFunction(std::uint32_t value);

    // The whole messages at the start of bytes: the length of the first one,
    // 0 when none is whole (no running status here).
    static std::uint32_t NextMessageLength(std::span<const std::uint8_t> bytes);

  private:
    // The editor selects a control ('VCtl'): the current control moves there
    // and the unit shows the selection.
    void HandleControlChange(std::span<const std::uint8_t> payload);
    // Bytes a keyset's relay took from its client, for the unit ('VDat').
    void HandleServerDataMessage(std::span<const std::uint8_t> payload);
    VNL_DriverModelData* Model() const;
    VNL_DriverControl* ControlAt(std::uint32_t keyset, std::uint32_t layer, std::uint32_t group,
                                 std::uint32_t control) const;

    DriverContext& context_;
};
