#pragma once
// The driver's one in-memory copy of the user's mapping document: the ordered
// keysets (one per target application, the default keyset first), which one
// is selected, the owner keyset and the modifier function. Built once from the
// stored model dictionary (or with one default keyset); afterwards it changes
// only through the operations below. Every lookup of a control or display by
// address goes through it.
//
// Invariants: the model owns its keysets and never holds none; the selected
// index always names a keyset. Changes addressed to a keyset that does not
// exist are refused and logged, never redirected to keyset 0.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VNL_MIDI_Drivers/actions/displays/EditorDisplayRegistry.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlAxis.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/plist/Value.h"

class VNL_DriverModelData;

// The services of a model's part: those of its model, none for a part built
// without one.
DriverContext* ContextOf(const VNL_DriverModelData* model);
// The master timer a part of the model runs its periodic work on, or none.
VNLMasterTimer* MasterTimerOf(const VNL_DriverModelData* model);

class VNL_DriverModelData {
  public:
    virtual std::unique_ptr<VNL_DriverKeyset> CreateKeysetFromArchive(
        const vnl::plist::Dict& keysetDictionary) = 0;

    // The model's keysets, layers, controls and actions reach the driver's
    // services through `context`, which outlives the model.
    explicit VNL_DriverModelData(DriverContext& context);
    // Reads the owner keyset; the product constructor reads the keysets.
    VNL_DriverModelData(DriverContext& context, const vnl::plist::Dict& modelDictionary);
    virtual ~VNL_DriverModelData();
    VNL_DriverModelData(const VNL_DriverModelData&) = delete;
    VNL_DriverModelData& operator=(const VNL_DriverModelData&) = delete;

    DriverContext& Context() const { return context_; }

    virtual void SetControlValueAndDisplay(std::uint32_t group, std::uint32_t control,
                                           ControlAxis axis, std::int32_t value);
    // Raw unit messages a host application or a relay wrote.
    virtual void CheckForExternalStateUpdates(const std::uint8_t* bytes, std::uint32_t length);
    virtual void CheckForExternalSwitchStateUpdates(const std::uint8_t* bytes,
                                                    std::uint32_t length) = 0;
    virtual std::uint32_t GetModifierFunction();
    virtual void SetModifierFunction(std::uint32_t value);
    // "VNLHasOwnerKS", "VNLOwnKSBID", "VNLOwnKSSig" of the stored model or of
    // the application's owner-keyset message.
    virtual void OwnerKeysetInfoFromArchive(const vnl::plist::Dict& dictionary);
    virtual bool HasOwnerKeyset();
    virtual std::uint32_t OwnerSignature();
    virtual const std::string& OwnerBundleID();

    // Appends the keysets of the array in order; stops at the first element
    // that is no keyset (logged).
    void CreateKeysetsFromArchive(const vnl::plist::Array& keysets);
    void AddKeyset(std::unique_ptr<VNL_DriverKeyset> keyset);
    std::uint32_t NumKeysets() const { return static_cast<std::uint32_t>(keysets_.size()); }
    // None past the end.
    VNL_DriverKeyset* KeysetAt(std::uint32_t index) const;
    std::uint32_t IndexOfKeyset(const VNL_DriverKeyset* keyset) const;

    // Inserts before the keyset at index (or appends past the end). The keyset
    // that was selected stays selected and active.
    void InsertKeyset(std::uint32_t index, std::unique_ptr<VNL_DriverKeyset> keyset);
    // Replaces the keyset at index and destroys the old one; an active keyset
    // is deactivated first (held keys released) and its replacement activated.
    // An index past the end is refused (logged) and the keyset is not taken.
    bool UpdateKeyset(std::uint32_t index, std::unique_ptr<VNL_DriverKeyset> keyset);
    // Removes and destroys the keyset at index; deleting the active keyset
    // deactivates it first and activates the keyset selected afterwards
    // (the next one, or the new last one). Refused (logged) past the end and
    // for the only keyset.
    bool DeleteKeysetAt(std::uint32_t index);
    bool DeleteKeyset(const VNL_DriverKeyset* keyset);

    // The first keyset with this signature / bundle identifier (byte for byte),
    // else 0.
    std::uint32_t KeysetIndexForSignature(std::uint32_t signature) const;
    std::uint32_t KeysetIndexForBundleID(std::string_view bundleIdentifier) const;
    // The keyset for a front application, the one the application edits as
    // that application's: the first with its signature (unless that is
    // "????"), else the first with its bundle identifier (unless that is
    // empty); keyset 0 when none matches. None for an application with
    // neither (nothing to match it by).
    std::optional<std::uint32_t> KeysetIndexForApplication(std::uint32_t signature,
                                                           std::string_view bundleIdentifier) const;

    std::uint32_t SelectedKeysetIndex() const { return selectedKeyset_; }
    VNL_DriverKeyset* SelectedKeyset() const { return KeysetAt(selectedKeyset_); }
    // Deactivates the selected keyset and activates the new one, unless the
    // owner keyset's lock holds (then the index is only recorded). A keyset
    // that does not exist is refused (logged); false then.
    bool SetSelectedKeysetIndex(std::uint32_t index);
    void ActivateSelectedKeyset();
    std::uint32_t SelectedLayerIndex() const;
    bool SetSelectedLayerIndex(std::uint32_t layer);

    // The selected keyset's selected layer.
    VNL_DriverControl* ControlAt(std::uint32_t group, std::uint32_t control) const;
    VNL_DriverDisplayControl* DisplayAt(std::uint32_t group, std::uint32_t display) const;
    // A full address; none when any part of it does not exist.
    VNL_DriverControl* ControlAt(std::uint32_t keyset, std::uint32_t layer, std::uint32_t group,
                                 std::uint32_t control) const;
    VNL_DriverDisplayControl* DisplayAt(std::uint32_t keyset, std::uint32_t layer,
                                        std::uint32_t group, std::uint32_t display) const;

    // Redraws the encoder-name lines when the renamed encoder's keyset serves
    // the same application as the selected one.
    void EncoderUserNameChanged(VNL_DriverKeyset* keyset, std::uint32_t layer, std::uint32_t group,
                                std::uint32_t control);

    // Whether the owner keyset keeps the unit while index is selected.
    bool OwnerLockHolds(std::uint32_t index) const;

    // The displays of the model's keysets that show the clip name and the
    // playhead timecode the agent observes in the video editor.
    EditorDisplayRegistry& ClipNameDisplays() { return clipNameDisplays_; }
    EditorDisplayRegistry& TimecodeDisplays() { return timecodeDisplays_; }

  protected:
    // Keeps the model from ever holding no keyset.
    void EnsureDefaultKeyset();
    virtual std::unique_ptr<VNL_DriverKeyset> CreateDefaultKeyset() = 0;

  private:
    void ReleaseHeldKeys();
    std::optional<std::uint32_t> FirstKeysetWithSignature(std::uint32_t signature) const;
    std::optional<std::uint32_t> FirstKeysetWithBundleID(std::string_view bundleIdentifier) const;

    DriverContext& context_;
    std::uint32_t selectedKeyset_ = 0;
    std::uint32_t modifierFunction_ = 0;
    bool hasOwnerKeyset_ = false;
    std::string ownerBundleID_;
    std::uint32_t ownerSignature_ = 0;
    // Before the keysets, so that their displays leave the registries whole.
    EditorDisplayRegistry clipNameDisplays_;
    EditorDisplayRegistry timecodeDisplays_;
    std::vector<std::unique_ptr<VNL_DriverKeyset>> keysets_;
};
