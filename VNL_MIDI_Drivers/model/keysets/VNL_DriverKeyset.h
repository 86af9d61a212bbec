#pragma once
// The mapping of the whole surface for one target application: four layers of
// controls and displays, the application's identity (signature, bundle
// identifier), the host-protocol emulation mode, and the selected layer.
// Activating a keyset puts its state on the unit; deactivating it takes its
// controls off. It is also a master-timer client (1.0 s) that restores a main
// display after a temporary text.
//
// The keyset owns its layers; the product keyset builds them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerTriggeredClient.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_EmulationResponder.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIUnampper.h"

namespace vnl::plist {
class Dict;
}

class VNL_DriverButtonSpecialAction;
class VNL_DriverModelData;

class DriverContext;
class AgentRequests;

class VNL_DriverKeyset : public VNLMasterTimerTriggeredClient {
  public:
    static constexpr std::uint32_t kLayerCount = 4;
    static constexpr std::uint32_t kNoSignature = 0x2D2D2D2D;        // '----'
    static constexpr std::uint32_t kProToolsSignature = 0x5054756C;  // 'PTul'
    // Emulation mode C speaks the HUI protocol.
    static constexpr std::uint32_t kHUIEmulationMode = 3;
    static constexpr char kDefaultName[] = "Default";
    static constexpr char kFinalCutProXBundleID[] = "com.apple.FinalCut";

    // The default keyset: "Default", signature '----'.
    explicit VNL_DriverKeyset(VNL_DriverModelData* model);
    // Reads the keyset's own keys; the product constructor builds the layers.
    VNL_DriverKeyset(VNL_DriverModelData* model, const vnl::plist::Dict& keysetDictionary);
    VNL_DriverKeyset(VNL_DriverModelData* model, std::string_view name, std::uint32_t signature,
                     std::string_view bundleIdentifier);
    ~VNL_DriverKeyset() override;

    // Restores the main display that showed a temporary text.
    void TimerWorkTask(void* context) override;

    // The selected layer's control, or that of a given layer; none when the
    // layer, group or control is missing.
    virtual VNL_DriverControl* ControlAt(std::uint32_t group, std::uint32_t control);
    virtual VNL_DriverControl* ControlAt(std::uint32_t layer, std::uint32_t group,
                                         std::uint32_t control);
    virtual VNL_DriverDisplayControl* DisplayAt(std::uint32_t group, std::uint32_t display);
    virtual VNL_DriverDisplayControl* DisplayAt(std::uint32_t layer, std::uint32_t group,
                                                std::uint32_t display);

    virtual std::uint32_t SelectedLayerIndex() const;
    virtual VNL_DriverLayer* LayerAt(std::uint32_t layer);
    // Selects the layer and refreshes the whole surface for it. A layer past
    // the last is refused (logged); false then.
    virtual bool SetSelectedLayerIndex(std::uint32_t layer);
    // Buttons that select a layer of this keyset (not owned; each at most
    // once). Every activation lights the one of the selected layer.
    void AddLayerSelector(VNL_DriverButtonSpecialAction* selector);
    void RemoveLayerSelector(VNL_DriverButtonSpecialAction* selector);
    virtual void UpdateLayerSelectors();

    virtual void UpdateDisplays();
    virtual void UpdateControlStates();
    virtual void CheckForExternalDisplayUpdate(const std::uint8_t* bytes, std::uint32_t length);

    virtual void Activate();
    virtual void ActivateFCPXIfNeeded();
    virtual void Deactivate();

    virtual void SetEmulatedDisplayScrollAmount(std::uint32_t amount);
    // Stores the sensitivity and shows it on a main display for about a second.
    virtual void SetTrackballSensitivity(float value, std::uint32_t display);
    virtual std::uint64_t LayerCount();
    virtual void ToggleEmulationSMPTEBeatMode();
    virtual bool IsDefaultKeyset();

    virtual void CreateLayers() = 0;
    virtual void CreateLayersFromArchive(const vnl::plist::Array& layers) = 0;

    // The responders to host MIDI of this keyset's controls.
    VNL_Driver_MIDIUnampper& Unmapper() { return unmapper_; }
    // The model the keyset belongs to; none for one built on its own.
    VNL_DriverModelData* Model() const { return model_; }
    const std::string& Name() const { return name_; }
    std::uint32_t Signature() const { return signature_; }
    const std::string& BundleID() const { return bundleID_; }
    std::uint32_t TargetID() const { return targetID_; }
    // The emulation mode of a keyset that emulates no control surface.
    static constexpr std::uint32_t kNoEmulation = 0;
    std::uint32_t EmulationMode() const { return emulationMode_; }
    bool OneTouchRecord() const { return oneTouchRecord_; }
    bool ConnectViaEthernet() const { return connectViaEthernet_; }
    std::int32_t EthernetPort() const { return ethernetPort_; }
    float GetTrackballSensitivity() const { return trackballSensitivity_; }
    std::uint32_t GetEmulatedDisplayScrollAmount() const { return emulatedDisplayScrollAmount_; }
    bool SMPTEBeatMode() const { return smpteBeatMode_; }
    bool IsActive() const { return active_; }

    // Makes the responder of the new mode (none for mode 0), after the old
    // one left the unmapper, and has every emulation action of the keyset
    // take the new mode; an active keyset announces the new surface.
    void SetEmulationMode(std::uint32_t mode);
    VNL_Driver_EmulationResponder* EmulationResponder() const { return emulationResponder_.get(); }
    // -1 turns the relay off and keeps the port; any other port turns it on.
    void SetEthernetPort(std::int32_t port);
    // Shows a text on a main display for about a second.
    void OverrideDisplayWithText(std::uint32_t display, std::string_view text);
    void EncoderUserNameChanged(std::uint32_t layer, std::uint32_t group, std::uint32_t control);

  protected:
    // The model's services; none for a keyset built without a model.
    DriverContext* Context() const;
    AgentRequests* Agent() const;
    std::uint32_t MainDisplayGroup() const;

    VNL_DriverModelData* model_;
    // Before the layers, so that it outlives the responders their controls own.
    VNL_Driver_MIDIUnampper unmapper_{this};
    // After the unmapper, which it leaves when it goes.
    std::unique_ptr<VNL_Driver_EmulationResponder> emulationResponder_;
    std::array<std::unique_ptr<VNL_DriverLayer>, kLayerCount> layers_;

  private:
    void ReadFromArchive(const vnl::plist::Dict& keysetDictionary);
    // HUI mode is on for emulation mode C or a Pro Tools keyset.
    void UpdateHUIMode();
    void ShowTemporaryText(std::uint32_t display, std::string_view text, bool trackballLabel,
                           float value);

    std::string name_;
    std::uint32_t signature_ = 0;
    std::string bundleID_;
    std::uint32_t targetID_ = kNoSignature;
    std::uint32_t emulationMode_ = 0;
    bool oneTouchRecord_ = false;
    bool connectViaEthernet_ = false;
    std::int32_t ethernetPort_ = 0;
    std::uint32_t selectedLayer_ = 0;
    float trackballSensitivity_ = 8.0f;
    std::uint32_t overriddenDisplay_ = 0;
    std::uint32_t emulatedDisplayScrollAmount_ = 0;
    bool smpteBeatMode_ = false;
    bool observingFCPX_ = false;
    std::vector<VNL_DriverButtonSpecialAction*> layerSelectors_;
    // Between Activate and Deactivate; the model uses it to know what is on
    // the unit.
    bool active_ = false;
};
