/*
 * Holds one target application's mapping of the surface: four owned layers, the application's
 * identity, its emulation mode and the selected layer, read from an archive dictionary or given
 * directly. Activate pushes the selected layer's displays and control states to the unit, lights
 * the layer-selector buttons and greets the host through the emulation responder. Deactivate takes
 * every layer's controls off. Selecting a layer first runs the pending terminations, then
 * activates again. A temporary text on a main display registers the keyset with the master timer,
 * whose single callback restores that display and unregisters.
 */
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"

#include <algorithm>
#include <cstdio>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/special/VNL_DriverButtonSpecialAction.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/model/ArchiveText.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"
#include "VNL_MIDI_Drivers/services/AgentRequests.h"
#include "VNL_MIDI_Drivers/services/KeysetActivation.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

// Intervals given to the master-timer client: 1.0 for the default and archived keysets, 0.75 for
// keysets built from a name and a signature.
constexpr double kArchivedKeysetInterval = 1.0;
constexpr double kNamedKeysetInterval = 0.75;
constexpr std::size_t kTextBufferSize = 512;

// The labels of a trackball sensitivity shown on a main display.
constexpr char VNL_TrackballSensLongCString[] = "Trackball Sensitivity";
constexpr char VNL_TrackballSensTruncCString[] = "Trackball Sens";
constexpr std::uint32_t kLongLabelWidth = 26;

// The label, then the value right-aligned in five characters after ": ".
std::string TrackballSensitivityText(float value, std::uint32_t width) {
    // The short label is used for displays narrower than 26 characters. Example: value 8.0 at
    // width 20 gives "Trackball Sens" + ":  " + " " + "8.0", so the number fills five characters
    // as "  8.0".
    std::string text =
        width < kLongLabelWidth ? VNL_TrackballSensTruncCString : VNL_TrackballSensLongCString;
    // One space before values of 100 or more and two below. With the extra space added for values
    // under 10, 12.5 gives ":  12.5" and 150.0 gives ": 150.0".
    text += value >= 100.0f ? ": " : ":  ";
    if (value < 10.0f) {
        text += ' ';
    }
    char number[32];
    std::snprintf(number, sizeof number, "%.1f", static_cast<double>(value));
    text += number;
    return text;
}

}  // namespace

// The default keyset is the only constructor that sets name_ and signature_ to kDefaultName and
// kNoSignature, which IsDefaultKeyset tests.
VNL_DriverKeyset::VNL_DriverKeyset(VNL_DriverModelData* model)
    : VNLMasterTimerTriggeredClient(MasterTimerOf(model), kArchivedKeysetInterval),
      model_(model),
      name_(kDefaultName),
      signature_(kNoSignature) {}

// Fields whose keys are absent keep their in-class defaults. Signature_ then stays 0 rather than
// kNoSignature, and name_ stays empty.
VNL_DriverKeyset::VNL_DriverKeyset(VNL_DriverModelData* model,
                                   const vnl::plist::Dict& keysetDictionary)
    : VNLMasterTimerTriggeredClient(MasterTimerOf(model), kArchivedKeysetInterval), model_(model) {
    ReadFromArchive(keysetDictionary);
}

VNL_DriverKeyset::VNL_DriverKeyset(VNL_DriverModelData* model, std::string_view name,
                                   std::uint32_t signature, std::string_view bundleIdentifier)
    : VNLMasterTimerTriggeredClient(MasterTimerOf(model), kNamedKeysetInterval),
      model_(model),
      name_(name),
      signature_(signature),
      bundleID_(bundleIdentifier) {}

// The master-timer registration ends in the timer client's destructor; the
// layers, with their controls and actions, go with the keyset.
// The layers go first: their actions take themselves off the keyset's lists
// as they go, so the lists must still be there.
VNL_DriverKeyset::~VNL_DriverKeyset() {
    for (auto& layer : layers_) {
        layer.reset();
    }
}

DriverContext* VNL_DriverKeyset::Context() const {
    return ContextOf(model_);
}

AgentRequests* VNL_DriverKeyset::Agent() const {
    const DriverContext* context = Context();
    return context ? &context->Agent() : nullptr;
}

std::uint32_t VNL_DriverKeyset::MainDisplayGroup() const {
    const DriverContext* context = Context();
    const VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    return constants ? constants->MainDisplayGroupID() : 0;
}

void VNL_DriverKeyset::ReadFromArchive(const vnl::plist::Dict& dictionary) {
    namespace keys = vnl::common;
    // Each key is optional. An absent or unreadable key leaves the field as it was, and texts are
    // read with kTextBufferSize as the limit.
    if (auto name = vnl::driver::ReadArchiveText(dictionary, keys::VNL_Key_Name, kTextBufferSize)) {
        name_ = std::move(*name);
    }
    if (const auto signature =
            vnl::driver::ReadArchiveFourCC(dictionary, keys::VNL_Key_Signature)) {
        signature_ = *signature;
    }
    if (auto bundleID =
            vnl::driver::ReadArchiveText(dictionary, keys::VNL_Key_AppBundleID, kTextBufferSize)) {
        bundleID_ = std::move(*bundleID);
    }
    if (const auto target = vnl::driver::ReadArchiveFourCC(dictionary, keys::VNL_Key_AppTargetID)) {
        targetID_ = *target;
    }
    if (const auto mode = dictionary.int32(keys::VNL_Key_EmulationMode)) {
        emulationMode_ = static_cast<std::uint32_t>(*mode);
        // The responder is built only when the archive names a mode. Without the key the mode
        // stays 0 and there is no responder.
        emulationResponder_ = VNL_Driver_EmulationResponder::Make(emulationMode_, this);
    }
    if (const auto oneTouch = dictionary.int32(keys::VNL_Key_OneTouchRecord)) {
        oneTouchRecord_ = *oneTouch != 0;
    }
    if (const auto viaEthernet = dictionary.int32(keys::VNL_Key_ConnectViaEthernet)) {
        connectViaEthernet_ = *viaEthernet != 0;
    }
    if (const auto port = dictionary.int32(keys::VNL_Key_EthernetPort)) {
        ethernetPort_ = *port;
    }
}

// Looks up the display recorded by ShowTemporaryText in the layer that is selected now. If the
// display is not an LCD, nothing is restored.
void VNL_DriverKeyset::TimerWorkTask(void*) {
    auto* lcd = dynamic_cast<VNL_DriverLCDDisplayControl*>(
        DisplayAt(MainDisplayGroup(), overriddenDisplay_));
    if (lcd) {
        lcd->ClearOverride();
        lcd->Display();
    }
    // Unregistering makes the restore a one-shot; the next temporary text registers the keyset
    // again.
    RemoveFromMasterTimer();
}

VNL_DriverControl* VNL_DriverKeyset::ControlAt(std::uint32_t group, std::uint32_t control) {
    return ControlAt(selectedLayer_, group, control);
}

VNL_DriverControl* VNL_DriverKeyset::ControlAt(std::uint32_t layer, std::uint32_t group,
                                               std::uint32_t control) {
    VNL_DriverLayer* found = LayerAt(layer);
    return found ? found->ControlAt(group, control) : nullptr;
}

VNL_DriverDisplayControl* VNL_DriverKeyset::DisplayAt(std::uint32_t group, std::uint32_t display) {
    return DisplayAt(selectedLayer_, group, display);
}

VNL_DriverDisplayControl* VNL_DriverKeyset::DisplayAt(std::uint32_t layer, std::uint32_t group,
                                                      std::uint32_t display) {
    VNL_DriverLayer* found = LayerAt(layer);
    return found ? found->DisplayAt(group, display) : nullptr;
}

std::uint32_t VNL_DriverKeyset::SelectedLayerIndex() const {
    return selectedLayer_;
}

VNL_DriverLayer* VNL_DriverKeyset::LayerAt(std::uint32_t layer) {
    // The index is checked against LayerCount (4). A slot may still be empty before the layers are
    // built, so callers test the pointer.
    return layer < LayerCount() ? layers_[layer].get() : nullptr;
}

bool VNL_DriverKeyset::SetSelectedLayerIndex(std::uint32_t layer) {
    if (layer >= LayerCount()) {
        VNL_LOG_LIMITED(LOG_ERR, "VNL_DriverKeyset: refused layer %u of keyset \"%s\" (it has %u)",
                        layer, name_.c_str(), kLayerCount);
        return false;
    }
    // What the old layer's controls hold is let go before others take over.
    DriverContext* context = Context();
    // Terminations run only for an active keyset that really changes layer. Reselecting the same
    // layer skips them but still refreshes the surface.
    if (active_ && layer != selectedLayer_ && context) {
        context->Terminations().RunTerminator();
    }
    selectedLayer_ = layer;
    // Runs even on an inactive keyset, which sets active_ and puts this keyset on the unit.
    Activate();
    return true;
}

void VNL_DriverKeyset::AddLayerSelector(VNL_DriverButtonSpecialAction* selector) {
    // A selector already in the list is not added again, so RemoveLayerSelector has at most one
    // entry to erase.
    if (std::find(layerSelectors_.begin(), layerSelectors_.end(), selector) ==
        layerSelectors_.end()) {
        layerSelectors_.push_back(selector);
    }
}

void VNL_DriverKeyset::RemoveLayerSelector(VNL_DriverButtonSpecialAction* selector) {
    const auto found = std::find(layerSelectors_.begin(), layerSelectors_.end(), selector);
    if (found != layerSelectors_.end()) {
        layerSelectors_.erase(found);
    }
}

void VNL_DriverKeyset::UpdateLayerSelectors() {
    for (VNL_DriverButtonSpecialAction* selector : layerSelectors_) {
        selector->DisplayForCurrentLayer(selectedLayer_);
    }
}

void VNL_DriverKeyset::UpdateDisplays() {
    if (VNL_DriverLayer* layer = LayerAt(selectedLayer_)) {
        layer->UpdateDisplays();
    }
}

void VNL_DriverKeyset::UpdateControlStates() {
    if (VNL_DriverLayer* layer = LayerAt(selectedLayer_)) {
        layer->UpdateControlStates();
    }
}

void VNL_DriverKeyset::CheckForExternalDisplayUpdate(const std::uint8_t* bytes,
                                                     std::uint32_t length) {
    if (VNL_DriverLayer* layer = LayerAt(selectedLayer_)) {
        layer->CheckForExternalDisplayUpdate(bytes, length);
    }
}

void VNL_DriverKeyset::UpdateHUIMode() {
    if (DriverContext* context = Context()) {
        // Written on every call, so it also switches HUI mode off when neither condition holds.
        context->Activation().SetHUIMode(emulationMode_ == kHUIEmulationMode ||
                                         signature_ == kProToolsSignature);
    }
}

void VNL_DriverKeyset::Activate() {
    // Active_ is set before the refreshes, and the host greeting is sent only after the selectors,
    // displays and control states have been refreshed.
    active_ = true;
    UpdateHUIMode();
    UpdateLayerSelectors();
    UpdateDisplays();
    UpdateControlStates();
    if (emulationResponder_) {
        emulationResponder_->FirstMessageToHost();
    }
    ActivateFCPXIfNeeded();
}

void VNL_DriverKeyset::ActivateFCPXIfNeeded() {
    // ObservingFCPX_ keeps repeated activations from sending the request again until Deactivate
    // clears it.
    if (bundleID_ != kFinalCutProXBundleID || observingFCPX_) {
        return;
    }
    if (AgentRequests* agent = Agent()) {
        // The two flags say whether the model holds a timecode display or a clip-name display for
        // this keyset; both are false without a model.
        agent->RequestActivateFCPX(true, model_ && model_->TimecodeDisplays().HasDisplayOf(this),
                                   model_ && model_->ClipNameDisplays().HasDisplayOf(this));
    }
    observingFCPX_ = true;
}

void VNL_DriverKeyset::Deactivate() {
    // Every layer is deactivated, not only the selected one.
    for (auto& layer : layers_) {
        if (layer) {
            layer->Deactivate();
        }
    }
    // Stop-observing is sent only if activation started observing, which also clears the flag for
    // the next activation.
    if (bundleID_ == kFinalCutProXBundleID && observingFCPX_) {
        if (AgentRequests* agent = Agent()) {
            agent->RequestStopObserving();
        }
        observingFCPX_ = false;
    }
    active_ = false;
}

void VNL_DriverKeyset::SetEmulatedDisplayScrollAmount(std::uint32_t amount) {
    emulatedDisplayScrollAmount_ = amount;
    // Only the selected layer is told to redraw for the new amount.
    if (VNL_DriverLayer* layer = LayerAt(selectedLayer_)) {
        layer->UpdateEmulatedDisplayScrollAmount();
    }
}

void VNL_DriverKeyset::SetTrackballSensitivity(float value, std::uint32_t display) {
    trackballSensitivity_ = value;
    ShowTemporaryText(display, {}, true, value);
}

void VNL_DriverKeyset::OverrideDisplayWithText(std::uint32_t display, std::string_view text) {
    ShowTemporaryText(display, text, false, 0.0f);
}

void VNL_DriverKeyset::ShowTemporaryText(std::uint32_t display, std::string_view text,
                                         bool trackballLabel, float value) {
    // The index is recorded before the LCD check, so the timer callback uses it even when this
    // call shows nothing.
    overriddenDisplay_ = display;
    auto* lcd = dynamic_cast<VNL_DriverLCDDisplayControl*>(DisplayAt(MainDisplayGroup(), display));
    if (!lcd) {
        return;
    }
    const std::uint32_t width = lcd->DisplayWidth();
    std::string shown = trackballLabel ? TrackballSensitivityText(value, width) : std::string(text);
    // Pads with spaces or cuts the text to the display's width, so the override covers the whole
    // line.
    shown.resize(width, ' ');
    if (timer_) {
        lastRun_ = timer_->Now();
    }
    lcd->OverrideWithText(shown);
    // Registers only when not already registered, so a second text inside the interval does not
    // add a second registration.
    if (!registered_) {
        AddToMasterTimer();
    }
}

std::uint64_t VNL_DriverKeyset::LayerCount() {
    return kLayerCount;
}

void VNL_DriverKeyset::ToggleEmulationSMPTEBeatMode() {
    smpteBeatMode_ = !smpteBeatMode_;
}

bool VNL_DriverKeyset::IsDefaultKeyset() {
    // A keyset read from an archive with name "Default" and signature kNoSignature also counts as
    // the default.
    return signature_ == kNoSignature && name_ == kDefaultName;
}

void VNL_DriverKeyset::SetEmulationMode(std::uint32_t mode) {
    if (mode == emulationMode_) {
        return;
    }
    // The old responder is destroyed before the new one is made, so the two never exist together.
    emulationResponder_.reset();
    emulationMode_ = mode;
    emulationResponder_ = VNL_Driver_EmulationResponder::Make(mode, this);
    for (auto& layer : layers_) {
        if (layer) {
            layer->EmulationModeChanged();
        }
    }
    // The keyset on the unit now speaks for the new surface: hosts hear of it
    // at once, not only at the next activation.
    if (active_) {
        UpdateHUIMode();
        if (emulationResponder_) {
            emulationResponder_->FirstMessageToHost();
        }
    }
}

void VNL_DriverKeyset::SetEthernetPort(std::int32_t port) {
    // On -1 the stored port is kept, so turning the relay back on without a port reuses it.
    if (port == -1) {
        connectViaEthernet_ = false;
        return;
    }
    connectViaEthernet_ = true;
    ethernetPort_ = port;
}

void VNL_DriverKeyset::EncoderUserNameChanged(std::uint32_t layer, std::uint32_t group,
                                              std::uint32_t control) {
    // Name changes in layers that are not on the unit are ignored.
    if (layer != selectedLayer_) {
        return;
    }
    if (VNL_DriverLayer* selected = LayerAt(layer)) {
        selected->EncoderUserNameChanged(group, control);
    }
}
