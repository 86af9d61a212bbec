#pragma once
// The root of the application's model: the keysets, the selection being
// edited, the owner keyset and the Ethernet unit's address.
//
// One model per process is the shared model: every model constructor makes
// the new model the shared one, and it stays so until another is made or it
// goes away. The model owns its keysets; they, their layers and controls
// point back to it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLKeyset.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class VNLModelData {
  public:
    static constexpr std::uint32_t kDefaultEthernetPort = 23;
    // The unit's address until the user sets one: loopback, so that an
    // unconfigured setup never talks to an unknown host.
    static constexpr const char* kDefaultIPAddress = "127.0.0.1";

    virtual ~VNLModelData();
    VNLModelData(const VNLModelData&) = delete;
    VNLModelData& operator=(const VNLModelData&) = delete;

    static VNLModelData* defaultModelData();
    static void setDefaultModelData(VNLModelData* model);

    // The model-data keys in archive order (the product adds its own).
    virtual void writeTo(plist::Dict& dict) const;

    // ---- Keyset factories (the product makes its own keysets) ----------------
    virtual std::unique_ptr<VNLKeyset> createKeysetFromArchive(const VNLArchiveReader& archive);
    virtual std::unique_ptr<VNLKeyset> createKeysetWithName(std::optional<std::string> name,
                                                            std::uint32_t signature);
    virtual std::unique_ptr<VNLKeyset> createKeysetWithName(std::optional<std::string> name,
                                                            std::uint32_t signature,
                                                            std::optional<std::string> bundleID);
    virtual std::unique_ptr<VNLKeyset> createKeysetWithPropertiesOfKeyset(const VNLKeyset& keyset);

    // ---- Keyset list ------------------------------------------------------
    std::int64_t numberOfKeysets() const { return static_cast<std::int64_t>(keysets_.size()); }
    // nullptr for an index outside the list.
    VNLKeyset* keysetAtIndex(std::int64_t index) const;
    VNLKeyset* selectedKeyset() const { return keysetAtIndex(selectedKeysetIndex_); }
    const std::vector<std::unique_ptr<VNLKeyset>>& keysets() const { return keysets_; }

    void addKeyset(std::unique_ptr<VNLKeyset> keyset);
    void addKeysetWithName(std::optional<std::string> name, std::uint32_t signature);
    void addKeysetWithName(std::optional<std::string> name, std::uint32_t signature,
                           std::optional<std::string> bundleID);
    void addKeysetWithName(std::optional<std::string> name, std::uint32_t signature,
                           std::vector<std::uint8_t> icon);
    void addKeysetWithName(std::optional<std::string> name, std::uint32_t signature,
                           std::optional<std::string> bundleID, std::vector<std::uint8_t> icon);
    // The index is clamped to 0 ... count.
    void insertKeyset(std::unique_ptr<VNLKeyset> keyset, std::int64_t index);
    // Gives back the keyset it replaced; nothing for an index outside the list.
    std::unique_ptr<VNLKeyset> replaceKeysetAtIndex(std::int64_t index,
                                                    std::unique_ptr<VNLKeyset> keyset);
    // Replaces the keyset of the same application (as
    // indexOfKeysetForApplication finds it); gives back the replaced keyset,
    // or the given one when none matched.
    std::unique_ptr<VNLKeyset> ReplaceMatchingKeyset(std::unique_ptr<VNLKeyset> keyset);
    // Both clear the owner keyset when it is the one deleted, and give the
    // deleted keyset back. The selection is left to the caller.
    std::unique_ptr<VNLKeyset> deleteCurrentKeyset();
    std::unique_ptr<VNLKeyset> deleteKeysetAtIndex(std::int64_t index);

    // First matching index, or -1.
    std::int64_t indexOfKeysetWithSignature(std::uint32_t signature) const;
    std::int64_t indexOfKeysetWithBundleID(std::string_view bundleID) const;
    // The keyset that serves an application: the first with its signature
    // (unless it has none, 0 or "????"), else the first with its bundle
    // identifier (unless that is empty); -1 when none. The driver picks the
    // same keyset for the application in front.
    std::int64_t indexOfKeysetForApplication(std::uint32_t signature,
                                             std::string_view bundleID) const;
    // Every keyset that is one for that application, by signature or by
    // bundle identifier, in list order: a list holds at most one.
    std::vector<std::int64_t> indexesOfKeysetsForApplication(std::uint32_t signature,
                                                             std::string_view bundleID) const;
    // Only keysets matched by bundle identifier (signature 0 or "????").
    std::int64_t indexOfKeysetWithName(std::string_view name) const;
    // The first keyset that uses the local TCP relay on that port, or -1.
    std::int64_t appPortInUse(std::uint64_t port) const;

    // ---- Selection and addressing ---------------------------------------
    std::int64_t selectedKeysetIndex() const { return selectedKeysetIndex_; }
    // Clamped to the keysets (0 without any).
    void setSelectedKeysetIndex(std::int64_t index);
    std::int64_t selectedLayerIndex() const { return selectedLayerIndex_; }
    void setSelectedLayerIndex(std::int64_t index) { selectedLayerIndex_ = index; }
    std::int64_t selectedGroupIndex() const { return selectedGroupIndex_; }
    void setSelectedGroupIndex(std::int64_t index) { selectedGroupIndex_ = index; }
    std::int64_t selectedControlIndex() const { return selectedControlIndex_; }
    void setSelectedControlIndex(std::int64_t index) { selectedControlIndex_ = index; }
    std::int64_t selectedDisplayGroupIndex() const { return selectedDisplayGroupIndex_; }
    void setSelectedDisplayGroupIndex(std::int64_t index) { selectedDisplayGroupIndex_ = index; }
    std::int64_t selectedDisplayControlIndex() const { return selectedDisplayControlIndex_; }
    void setSelectedDisplayControlIndex(std::int64_t index) {
        selectedDisplayControlIndex_ = index;
    }
    struct DisplaySelection {
        std::int64_t display = 0;
        std::int64_t group = 0;
    };
    DisplaySelection selectedDisplayAndGroup() const;
    void setSelectedDisplay(std::int64_t display, std::int64_t group);

    VNLLayer* selectedLayer() const;
    VNLControl* selectedControl() const;
    VNLControl* selectedDisplay() const;
    const VNLAction* selectedControlAction() const;
    void setSelectedControlAction(const VNLAction* action);
    void setSelectedControlUserName(std::optional<std::string> name);

    // The control or display at a data address; the layer, group and index
    // are clamped, the keyset index must name a keyset (else nullptr).
    VNLControl* controlForKeyset(std::int64_t keyset, std::int64_t layer, std::int64_t group,
                                 std::int64_t index) const;
    VNLControl* displayForKeyset(std::int64_t keyset, std::int64_t layer, std::int64_t group,
                                 std::int64_t index) const;
    void setAction(const VNLAction* action, std::int64_t keyset, std::int64_t layer,
                   std::int64_t group, std::int64_t index);

    // ---- Owner keyset and settings ----------------------------------------
    bool controlSurfaceHasOwnerKeyset() const { return hasOwnerKeyset_; }
    const std::optional<std::string>& ownerKeysetBundleID() const { return ownerBundleID_; }
    std::uint32_t ownerKeysetSignature() const { return ownerSignature_; }
    // With the flag set, stores the application; otherwise clears both.
    void setHasOwnerKeyset(bool has, std::optional<std::string> bundleID, std::uint32_t signature);
    bool oneTouchRecordDefault() const { return oneTouchRecordDefault_; }
    void setOneTouchRecordDefault(bool on) { oneTouchRecordDefault_ = on; }
    const std::optional<std::string>& ipAddress() const { return ipAddress_; }
    void setIPAddress(std::optional<std::string> address) { ipAddress_ = std::move(address); }
    std::uint32_t ethernetPort() const { return ethernetPort_; }
    void setEthernetPort(std::uint32_t port) { ethernetPort_ = port; }

  protected:
    // A fresh model, without keysets until the product adds its default one.
    VNLModelData();
    // The keys of the model-data dictionary; the product calls it once its
    // default keyset exists.
    void readArchive(const VNLArchiveReader& archive);

    std::vector<std::unique_ptr<VNLKeyset>> keysets_;

  private:
    bool isOwnerKeyset(const VNLKeyset& keyset) const;
    std::unique_ptr<VNLKeyset> removeKeysetAt(std::size_t index);

    std::int64_t selectedKeysetIndex_ = 0;
    std::int64_t selectedLayerIndex_ = 0;
    std::int64_t selectedGroupIndex_ = 0;
    std::int64_t selectedControlIndex_ = 0;
    std::int64_t selectedDisplayGroupIndex_ = 0;
    std::int64_t selectedDisplayControlIndex_ = 0;
    bool hasOwnerKeyset_ = false;
    std::optional<std::string> ownerBundleID_;
    std::uint32_t ownerSignature_ = 0;
    bool oneTouchRecordDefault_ = false;
    std::optional<std::string> ipAddress_ = std::string(kDefaultIPAddress);
    std::uint32_t ethernetPort_ = kDefaultEthernetPort;
};

}  // namespace vnl::app
