#pragma once
// The assignments for one target application: its identity (name, signature,
// bundle identifier, target identifier, icon), its settings (emulation mode,
// one-touch record, local TCP relay, lock) and its four layers.
//
// VNLKeyset holds the generic parts; the product keyset builds product layers
// in its own constructors and adds its settings.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLLayer.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class VNLModelData;

class VNLKeyset {
  public:
    static constexpr std::uint64_t kDefaultEthernetPort = 49152;
    // The keyset icon is PNG data of at most 1 MiB.
    static constexpr std::size_t kMaxIconBytes = 1u << 20;
    static constexpr std::uint32_t kUnknownSignature = 0x3F3F3F3F;  // "????"

    virtual ~VNLKeyset();
    VNLKeyset(const VNLKeyset&) = delete;
    VNLKeyset& operator=(const VNLKeyset&) = delete;

    VNLModelData* owner() const { return owner_; }
    const std::optional<std::string>& name() const { return name_; }
    void setName(std::optional<std::string> name) { name_ = std::move(name); }
    // "????" or 0: the application is matched by bundle identifier.
    std::uint32_t signature() const { return signature_; }
    void setSignature(std::uint32_t signature) { signature_ = signature; }
    std::uint32_t targetID() const { return targetID_; }
    void setTargetID(std::uint32_t targetID) { targetID_ = targetID; }
    const std::optional<std::string>& bundleID() const { return bundleID_; }
    void setBundleID(std::optional<std::string> bundleID) { bundleID_ = std::move(bundleID); }
    // PNG bytes; empty for no icon.
    const std::vector<std::uint8_t>& icon() const { return icon_; }
    // Refuses (false, icon unchanged) anything but PNG data within the size
    // cap; empty data removes the icon.
    bool setIcon(std::vector<std::uint8_t> png);
    static bool isAcceptableIcon(std::span<const std::uint8_t> bytes);
    // 0 none, 1 mode A, 2 mode B, 3 mode C.
    std::uint64_t emulationMode() const { return emulationMode_; }
    void setEmulationMode(std::uint64_t mode) { emulationMode_ = mode; }
    bool oneTouchRecord() const { return oneTouchRecord_; }
    void setOneTouchRecord(bool on) { oneTouchRecord_ = on; }
    bool connectViaEthernet() const { return connectViaEthernet_; }
    void setConnectViaEthernet(bool on) { connectViaEthernet_ = on; }
    bool locked() const { return locked_; }
    void setLocked(bool locked) { locked_ = locked; }
    std::uint64_t ethernetPort() const { return ethernetPort_; }
    void setEthernetPort(std::uint64_t port) { ethernetPort_ = port; }
    const std::vector<std::unique_ptr<VNLLayer>>& layers() const { return layers_; }

    // The keyset keys in archive order (the product adds its own).
    virtual void writeTo(plist::Dict& dict) const;

    // Makes the target identifier from the signature or, for an application
    // matched by bundle identifier, from the bundle identifier's last
    // component, changed where the process has made that text before.
    void createTargetID();
    // Every target identifier the keyset initialisers made in this process.
    static std::vector<std::string> targetIDs();

    std::int64_t numberOfLayers() const { return 4; }
    // The layer at the index clamped to the keyset's layers.
    VNLLayer* layerAtIndex(std::int64_t index) const;
    VNLControl* controlForLayer(std::int64_t layer, std::int64_t group, std::int64_t index) const;
    VNLControl* displayForLayer(std::int64_t layer, std::int64_t group, std::int64_t index) const;
    void setAllControlsToActionMode(std::int64_t mode);

    // A new keyset like this one without emulation: emulation mode 0 and no
    // control emulation action. Everything else (identity, icon, settings,
    // assignments) is kept. The base logs and gives none.
    virtual std::unique_ptr<VNLKeyset> copyWithoutEmulation() const;
    // Copies this keyset's settings and controls, without emulation, into
    // `other`.
    virtual bool copyToWithoutEmulation(VNLKeyset& other) const;

    virtual void createLayers();
    virtual std::unique_ptr<VNLLayer> createLayerFromArchive(const VNLArchiveReader& archive,
                                                             std::int64_t index);
    // Logs the keyset's name and, for layer 0, each control's name with its
    // user name or action description.
    void printMappings() const;

  protected:
    VNLKeyset(std::optional<std::string> name, std::uint32_t signature,
              std::optional<std::string> bundleID, VNLModelData* owner);
    // The identity from the archive through the constructor above.
    VNLKeyset(const VNLArchiveReader& archive, VNLModelData* owner);
    // Everything but the identity; the product calls it once its default
    // layers exist.
    void readArchive(const VNLArchiveReader& archive);

    std::vector<std::unique_ptr<VNLLayer>> layers_;

  private:
    // Sets the target identifier and gives its text.
    std::u32string makeTargetID();
    void readLayers(const VNLArchiveReader& archive);

    VNLModelData* owner_ = nullptr;
    std::optional<std::string> name_;
    std::uint32_t signature_ = 0;
    std::uint32_t targetID_ = 0;
    std::optional<std::string> bundleID_;
    std::vector<std::uint8_t> icon_;
    std::uint64_t emulationMode_ = 0;
    bool oneTouchRecord_ = false;
    bool connectViaEthernet_ = false;
    bool locked_ = false;
    std::uint64_t ethernetPort_ = kDefaultEthernetPort;
};

}  // namespace vnl::app
