/*
 * Applies changes from the configuration application and the agent to the running driver through
 * the shared context. HandleExternalMessage dispatches four codes. Keyset and layer selection go
 * straight to the model. A selected control moves the processor's current control and then the
 * model's value and display. Relay data is split into whole MIDI messages, screened, shown to the
 * processor and filtered into one buffer for the unit. The Update and keyset methods look up their
 * target through the model on each call. They do nothing when the model, the control or a control
 * of the needed kind is absent.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/SServerSpec.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/builtins/VNL_DriverBuiltInProceduralAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverDisplayAction.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIPreprocessor.h"
#include "VNL_MIDI_Drivers/core/driver/host/HostMessageFilter.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverJogControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_JoystickControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/BuiltInProcedureState.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace message = vnl::common::message;

namespace {

// MIDI status bytes have the top bit set, so any byte below this value is a data byte.
constexpr std::uint8_t kFirstStatus = 0x80;

}  // namespace

ExternalUpdates::ExternalUpdates(DriverContext& context) : context_(context) {}

VNL_DriverModelData* ExternalUpdates::Model() const {
    return context_.ModelData();
}

VNL_DriverControl* ExternalUpdates::ControlAt(std::uint32_t keyset, std::uint32_t layer,
                                              std::uint32_t group, std::uint32_t control) const {
    VNL_DriverModelData* model = Model();
    return model ? model->ControlAt(keyset, layer, group, control) : nullptr;
}

void ExternalUpdates::HandleExternalMessage(std::uint32_t code,
                                            std::span<const std::uint8_t> payload) {
    VNL_DriverModelData* model = Model();
    // Both are required because HandleControlChange and HandleServerDataMessage use the model and
    // the processor without checking them again.
    if (model == nullptr || context_.IOProcessor() == nullptr) {
        return;
    }
    switch (code) {
        case message::kEditKeyset: {
            // Only the keyset changes: edit mode and held keys stay as they are.
            vnl::common::SKeysetIndexSpec keyset;
            // An index equal to the current one is not set again, so a repeat of the selected
            // keyset does not reach SetSelectedKeysetIndex.
            if (keyset.Deserialize(payload) && keyset.keyset != model->SelectedKeysetIndex()) {
                model->SetSelectedKeysetIndex(keyset.keyset);
            }
            break;
        }
        case message::kEditLayer: {
            vnl::common::SLayerIndexSpec layer;
            // The layer has no equality check: its index is passed on each time it deserializes.
            if (layer.Deserialize(payload)) {
                model->SetSelectedLayerIndex(layer.layer);
            }
            break;
        }
        case message::kControlState:
            HandleControlChange(payload);
            break;
        case message::kServerData:
            HandleServerDataMessage(payload);
            break;
        default:
            break;
    }
}

void ExternalUpdates::HandleControlChange(std::span<const std::uint8_t> payload) {
    vnl::common::SControlSpec control;
    if (!control.Deserialize(payload)) {
        return;
    }
    // The indices are checked here, before the processor or the model sees them. A group of
    // kControlGroupCount or more, or a control of kMaxPerGroup or more, is refused and logged at a
    // limited rate.
    if (control.group >= vnl::common::kControlGroupCount ||
        control.control >= vnl::common::kMaxPerGroup) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "The editor selected control %u of group %u, which no unit has; ignored",
                        control.control, control.group);
        return;
    }
    // The current control moves first; then the model takes the value and updates the display for
    // the same group and control. The axis is wrapped as a ControlAxis without a range check here.
    context_.IOProcessor()->CurrentControl().Select(control.group, control.control);
    Model()->SetControlValueAndDisplay(control.group, control.control, ControlAxis{control.axis},
                                       control.value);
}

// Every whole message is judged on its own: one the unit must not get is
// counted under the relay's name, wherever it lies in the record; the others
// are offered to the model and filtered, and what passes goes to the unit in
// one write. A cut message at the end is dropped. Relays send records of at
// most kRelayOutputSize bytes of whole messages, so all of a record fits; the
// driver's port takes a record only when the wire to the unit has room for it
// (or the unit is gone, and the driver counts what it drops).
void ExternalUpdates::HandleServerDataMessage(std::span<const std::uint8_t> payload) {
    vnl::common::SServerSpec data;
    if (!data.Deserialize(payload)) {
        return;
    }
    VNL_IOProcessor& processor = *context_.IOProcessor();
    // The buffer holds kRelayOutputSize bytes, and each FilterDisplayMessages call is given only
    // the room still left after what was written.
    std::array<std::uint8_t, kRelayOutputSize> out{};
    std::uint32_t written = 0;
    std::span<const std::uint8_t> rest = data.Bytes();
    while (!rest.empty()) {
        // Data bytes before a status byte are dropped one by one, since no running status is kept.
        // For 40 41 90 3C 7F the loop skips two bytes and the next message starts at 90.
        while (!rest.empty() && rest.front() < kFirstStatus) {
            rest = rest.subspan(1);
        }
        const std::uint32_t length = NextMessageLength(rest);
        // Zero means the rest is a cut message: an unterminated system exclusive, or a status with
        // too few data bytes. The remainder of the record is dropped.
        if (length == 0) {
            break;
        }
        const std::uint8_t* bytes = rest.data();
        // The span advances before screening, so a refused message is skipped whole and the loop
        // goes on with the next one.
        rest = rest.subspan(length);
        if (const char* why = HostMessageFilter::RefusedSystemExclusive(bytes, length)) {
            // The refusal is counted under the relay's server ID with the filter's reason, and
            // none of the message's bytes are written.
            context_.RelayRefused(data.ServerID(), length, why);
            continue;
        }
        // Each accepted message is shown to the processor for switch states and ID requests before
        // display filtering, whether or not the filter then keeps any of its bytes.
        processor.CheckForExternalSwitchStateUpdates(bytes, length);
        processor.CheckForExternalIDRequest(bytes, length);
        // The filter returns how many bytes it wrote at the current offset; the running sum is
        // where the next message's output begins.
        written +=
            processor.FilterDisplayMessages(data.ServerID(), bytes, length, out.data() + written,
                                            static_cast<std::uint32_t>(out.size()) - written);
    }
    // When every message was refused or filtered away, nothing is relayed.
    if (written > 0) {
        context_.RelayToHardware(data.ServerID(), out.data(), written);
    }
}

std::uint32_t ExternalUpdates::NextMessageLength(std::span<const std::uint8_t> bytes) {
    // An empty span or a leading data byte gives 0. HandleServerDataMessage has already skipped
    // data bytes, so there it gets 0 from this test only when nothing is left.
    if (bytes.empty() || bytes.front() < kFirstStatus) {
        return 0;
    }
    // A system exclusive runs through its end byte inclusive: with the end byte at index 3 the
    // length is 4. With no end byte anywhere in the span, the message is cut and 0 is returned.
    if (bytes.front() == kSysExStart) {
        for (std::size_t i = 1; i < bytes.size(); ++i) {
            if (bytes[i] == kSysExEnd) {
                return static_cast<std::uint32_t>(i + 1);
            }
        }
        return 0;
    }
    // Any other message is its status byte plus the data byte count the preprocessor gives for
    // that status. If that count is 2, three bytes are needed, and a span of two gives 0.
    const std::uint32_t length = 1 + HostMIDIPreprocessor::DataByteCount(bytes.front());
    return length <= bytes.size() ? length : 0;
}

void ExternalUpdates::UpdateControlAction(const vnl::plist::Dict& action, std::uint32_t keyset,
                                          std::uint32_t layer, std::uint32_t group,
                                          std::uint32_t control) {
    VNL_DriverControl* found = ControlAt(keyset, layer, group, control);
    VNL_DriverStandardActions* creator = context_.ActionCreator();
    // The action is built with the control as its owner and replaces the control's action with
    // whatever the creator returns.
    if (found && creator) {
        found->SetAction(creator->CreateActionFromArchive(action, found));
    }
}

// Only a display action (or none) goes on a display; anything else is discarded.
void ExternalUpdates::UpdateDisplayAction(const vnl::plist::Dict& action, std::uint32_t keyset,
                                          std::uint32_t layer, std::uint32_t group,
                                          std::uint32_t display) {
    VNL_DriverModelData* model = Model();
    VNL_DriverDisplayControl* found =
        model ? model->DisplayAt(keyset, layer, group, display) : nullptr;
    VNL_DriverStandardActions* creator = context_.ActionCreator();
    if (!found || !creator) {
        return;
    }
    std::unique_ptr<VNL_DriverAction> made = creator->CreateActionFromArchive(action, found);
    // A null result is also accepted and set. Any action that is not a display action is logged
    // and dropped, and the display keeps its old action.
    if (!made || dynamic_cast<VNL_DriverDisplayAction*>(made.get())) {
        found->SetAction(std::move(made));
        // A new display may follow the editor: its observation starts afresh
        // at the next activation.
        if (BuiltInProcedureState* procedures = context_.Procedures()) {
            // Built-in procedural actions are deactivated class-wide, using the context's agent,
            // after each accepted display action. This step is skipped when the context has no
            // procedure state.
            VNL_DriverBuiltInProceduralAction::ClassDeactivate(*procedures, context_.Agent());
        }
    } else {
        VNL_LOG_LIMITED(LOG_INFO,
                        "A display of keyset %u, layer %u was sent an action for controls; ignored",
                        keyset, layer);
    }
}

void ExternalUpdates::UpdateControlUserName(std::string_view name, std::uint32_t keyset,
                                            std::uint32_t layer, std::uint32_t group,
                                            std::uint32_t control) {
    // A path that names no control changes nothing and is not logged.
    if (VNL_DriverControl* found = ControlAt(keyset, layer, group, control)) {
        found->SetUserName(name);
    }
}

void ExternalUpdates::UpdateControlLatch(bool latched, std::uint32_t keyset, std::uint32_t layer,
                                         std::uint32_t group, std::uint32_t control) {
    // dynamic_cast gives null for a control of another kind, so a latch sent to a non-button is
    // ignored. The same pattern guards brightness, the sensitivities and the colours below.
    if (auto* button =
            dynamic_cast<VNL_DriverButtonControl*>(ControlAt(keyset, layer, group, control))) {
        button->SetLatched(latched);
    }
}

void ExternalUpdates::UpdateControlBrightness(std::uint32_t brightness, std::uint32_t keyset,
                                              std::uint32_t layer, std::uint32_t group,
                                              std::uint32_t control) {
    if (auto* fourWay =
            dynamic_cast<VNL_Driver4WayControl*>(ControlAt(keyset, layer, group, control))) {
        fourWay->SetBrightness(brightness, true);
    }
}

void ExternalUpdates::UpdateJogSensitivity(std::int32_t sensitivity, std::uint32_t keyset,
                                           std::uint32_t layer, std::uint32_t group,
                                           std::uint32_t control) {
    if (auto* jog = dynamic_cast<VNL_DriverJogControl*>(ControlAt(keyset, layer, group, control))) {
        jog->SetSensitivity(sensitivity);
    }
}

void ExternalUpdates::AddKeyset(std::uint32_t index, const vnl::plist::Dict& keyset) {
    VNL_DriverModelData* model = Model();
    if (!model) {
        return;
    }
    model->InsertKeyset(index, model->CreateKeysetFromArchive(keyset));
    // The selection is clamped to the last keyset: with three keysets after the insert and index
    // 7, keyset 2 is selected.
    model->SetSelectedKeysetIndex(std::min(index, model->NumKeysets() - 1));
}

void ExternalUpdates::UpdateKeyset(std::uint32_t index, const vnl::plist::Dict& keyset) {
    VNL_DriverModelData* model = Model();
    // The selection follows only when the model reports that the replacement took place.
    if (model && model->UpdateKeyset(index, model->CreateKeysetFromArchive(keyset))) {
        model->SetSelectedKeysetIndex(index);
    }
}

void ExternalUpdates::DeleteKeyset(std::uint32_t index) {
    if (VNL_DriverModelData* model = Model()) {
        model->DeleteKeysetAt(index);
    }
}

void ExternalUpdates::ChangeOwnerKeyset(const vnl::plist::Dict& owner) {
    if (VNL_DriverModelData* model = Model()) {
        model->OwnerKeysetInfoFromArchive(owner);
    }
}

void ExternalUpdates::ChangeEmulationMode(std::uint32_t mode) {
    VNL_DriverModelData* model = Model();
    // The mode goes to the selected keyset, not to one named by the message. With no selected
    // keyset, nothing changes.
    if (VNL_DriverKeyset* keyset = model ? model->SelectedKeyset() : nullptr) {
        keyset->SetEmulationMode(mode);
    }
}

void ExternalUpdates::ChangeModifierFunction(std::uint32_t value) {
    if (VNL_DriverModelData* model = Model()) {
        model->SetModifierFunction(value);
    }
}

void ExternalUpdates::UpdateControlColor(std::uint32_t colour, std::uint32_t keyset,
                                         std::uint32_t layer, std::uint32_t group,
                                         std::uint32_t control) {
    VNL_DriverControl* found = ControlAt(keyset, layer, group, control);
    // A four-way control takes the colour as its colour, and a multi-colour button takes it as its
    // on colour; any other kind ignores it.
    if (auto* fourWay = dynamic_cast<VNL_Driver4WayControl*>(found)) {
        fourWay->SetColor(colour, true);
    } else if (auto* button = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(found)) {
        button->SetOnColor(colour);
    }
}

void ExternalUpdates::UpdateControlOffColor(std::uint32_t colour, std::uint32_t keyset,
                                            std::uint32_t layer, std::uint32_t group,
                                            std::uint32_t control) {
    // Only multi-colour buttons have an off colour; other kinds ignore it.
    if (auto* button = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(
            ControlAt(keyset, layer, group, control))) {
        button->SetOffColor(colour);
    }
}

void ExternalUpdates::UpdateJoystickSensitivity(std::int32_t sensitivity, std::uint32_t keyset,
                                                std::uint32_t layer, std::uint32_t group,
                                                std::uint32_t control) {
    if (auto* joystick =
            dynamic_cast<VNL_Driver_JoystickControl*>(ControlAt(keyset, layer, group, control))) {
        joystick->SetSensitivity(sensitivity);
    }
}
