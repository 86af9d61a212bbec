// Keysets: target identifiers, the archive with its icon and layers, layer
// addressing and the copy without emulation.

#include <gtest/gtest.h>

#include "app/model/TesselKeyset.h"
#include "app/model/TesselModelData.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "platform/log/Log.h"
#include "tests/app/model/ModelTestSupport.h"

namespace vnl::app {
namespace {

using namespace test;

// Signature passed to keysets whose target ID these tests expect to be derived from the bundle ID
// instead of given.
constexpr std::uint32_t kUnknown = 0x3F3F3F3F;

// Builds fake PNG bytes: the eight-byte PNG signature, then filler 0x42 up to size. For example,
// png(64) is 8 signature bytes plus 56 filler bytes, and a size below 8 cuts into the signature.
std::vector<std::uint8_t> png(std::size_t size) {
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes.resize(size, 0x42);
    return bytes;
}

class KeysetTest : public ::testing::Test {
  protected:
    TesselModelData model;

    // Builds a throwaway keyset from a bundle ID and returns its target ID as text. Each call also
    // leaves that ID in VNLKeyset::targetIDs, where later calls see it.
    std::string targetOf(const char* bundleID) {
        return fourCCText(TesselKeyset("x", kUnknown, std::string(bundleID), &model).targetID());
    }
};

TEST_F(KeysetTest, DefaultKeyset) {
    TesselKeyset keyset(&model);
    EXPECT_EQ(keyset.name(), "Default");
    EXPECT_EQ(fourCCText(keyset.signature()), "----");
    EXPECT_EQ(fourCCText(keyset.targetID()), "----");
    EXPECT_EQ(keyset.bundleID(), "");
    // Only a default-constructed keyset gets 49152; an archive without VNLEnetPrt reads back 0.
    EXPECT_EQ(keyset.ethernetPort(), 49152u);
    EXPECT_EQ(keyset.layers().size(), 4u);
}

TEST_F(KeysetTest, TargetIdentifiers) {
    // An explicit signature becomes the target ID unchanged, whatever the bundle ID says.
    EXPECT_EQ(
        fourCCText(
            TesselKeyset("x", fourCCFromText("ABCD"), std::string("a.b.Zed"), &model).targetID()),
        "ABCD");
    // The ID comes from the bundle ID's last component, and an ID already issued is changed. The
    // expectations therefore depend on call order: "Editor" first gives "Edit", then "Fdit", and
    // "Edit" gives "Feit" once "Edit" and "Fdit" are taken.
    EXPECT_EQ(targetOf("com.example.Editor"), "Edit");
    EXPECT_EQ(targetOf("org.other.Editor"), "Fdit");
    EXPECT_EQ(targetOf("net.third.Edit"), "Feit");
    // A final component shorter than four characters is padded with '-', so "ab" becomes "ab--".
    EXPECT_EQ(targetOf("com.example.abc"), "abc-");
    EXPECT_EQ(targetOf("com.example.ab"), "ab--");
    EXPECT_EQ(targetOf("a"), "a---");
    EXPECT_EQ(fourCCText(TesselKeyset("x", kUnknown, std::nullopt, &model).targetID()), "????");
    // The shared registry keeps the derived IDs, including the adjusted "Feit".
    const auto registry = VNLKeyset::targetIDs();
    EXPECT_NE(std::find(registry.begin(), registry.end(), "Feit"), registry.end());
}

// Optional keys appear only once set. The expected list fixes both which keys are written and the
// order in which the dictionary iterates them.
TEST_F(KeysetTest, ArchiveRoundTripWritesOptionalKeysOnlyWhenSet) {
    TesselKeyset keyset("Cut", fourCCFromText("FCut"), std::string("com.x.Cut"), &model);
    keyset.setIcon(png(64));
    keyset.setEmulationMode(2);
    keyset.setOneTouchRecord(true);
    keyset.setConnectViaEthernet(true);
    keyset.setEthernetPort(50000);
    keyset.setLocked(true);
    keyset.setReverseRBButtons(true);
    const Dict archive = written(keyset);
    std::vector<std::string> keys;
    for (const auto& [key, value] : archive)
        keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"VNLName", "VNLSig", "VNLAppBID", "VNLAppTID", "VNLAppIcon",
                                        "VNLEMode", "VNLOneTchRcd", "VNLConViaEnet", "VNLEnetPrt",
                                        "VNLLock", "VNLLayers", "RvrsRBBtns"}));
    // The lock must be written as a boolean and the icon as data, not as numbers or strings.
    EXPECT_EQ(archive.find("VNLLock")->kind(), Value::Kind::Boolean);
    EXPECT_EQ(archive.find("VNLAppIcon")->kind(), Value::Kind::Data);

    log::Capture capture;
    // Reading that archive back must reproduce it exactly and log nothing.
    TesselKeyset reread(archive, &model);
    EXPECT_EQ(written(reread), archive);
    EXPECT_EQ(capture.all(), "");

    // With no name, no bundle ID and signature 0, the keys for name, bundle ID and icon are left
    // out.
    TesselKeyset bare(std::nullopt, 0, std::nullopt, &model);
    const Dict plain = written(bare);
    for (const char* key : {"VNLName", "VNLAppBID", "VNLAppIcon"})
        EXPECT_FALSE(plain.contains(key));
    // Signature 0 is written as an empty string, yet it reads back as 0.
    EXPECT_EQ(*plain.string("VNLSig"), "");
    EXPECT_EQ(TesselKeyset(plain, &model).signature(), 0u) << "code 0 reads back as 0";
}

// An archive holding only a name takes defaults for every other key, logs the missing ones and
// still builds four layers.
TEST_F(KeysetTest, ReadingTakesDefaultsForMissingKeys) {
    log::Capture capture;
    TesselKeyset keyset(D({{"VNLName", "Bare"}}), &model);
    EXPECT_EQ(keyset.ethernetPort(), 0u);
    EXPECT_FALSE(keyset.locked());
    EXPECT_EQ(keyset.signature(), 0u);
    EXPECT_EQ(keyset.emulationMode(), 0u);
    EXPECT_EQ(keyset.layers().size(), 4u);
    EXPECT_TRUE(capture.contains("\"VNLEnetPrt\" missing"));
    EXPECT_TRUE(capture.contains("\"VNLLayers\" missing"));
}

// An icon is kept only when it is data that starts with the PNG signature and is no larger than
// kMaxIconBytes. Any other icon is dropped, not written back, and logged.
TEST_F(KeysetTest, IconsOtherThanSmallPNGDataAreIgnored) {
    struct Case {
        const char* name;
        Value stored;
        const char* logged;
    };
    const Case cases[] = {
        {"not PNG", Data{{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}}, "icon that is not PNG"},
        {"oversize", Data{png(VNLKeyset::kMaxIconBytes + 1)}, "icon that is not PNG"},
        {"wrong kind", Value("icon.png"), "\"VNLAppIcon\" in archive dictionary is not data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log::Capture capture;
        TesselKeyset keyset(D({{"VNLName", "i"}, {"VNLAppIcon", c.stored}}), &model);
        EXPECT_TRUE(keyset.icon().empty());
        EXPECT_FALSE(written(keyset).contains("VNLAppIcon"));
        EXPECT_TRUE(capture.contains(c.logged));
    }
    TesselKeyset keyset(&model);
    // Exactly kMaxIconBytes is accepted. A rejected setIcon returns false and keeps the previous
    // icon, as the unchanged size shows.
    EXPECT_TRUE(keyset.setIcon(png(VNLKeyset::kMaxIconBytes)));
    EXPECT_FALSE(keyset.setIcon({1, 2, 3}));
    EXPECT_EQ(keyset.icon().size(), VNLKeyset::kMaxIconBytes);
}

// Stored layers replace the defaults in order. A short list is filled with default layers that
// keep their own index, and a long one is cut to four with a log line.
TEST_F(KeysetTest, StoredLayersReplaceDefaultsAndExtrasAreCut) {
    TesselKeyset source(&model);
    source.layerAtIndex(1)->controlAt(0, 0)->setUserName("layer 1");
    Dict archive = written(source);
    // This pointer goes into archive itself, so both resizes edit the dictionary that the two
    // reads use.
    Array* layers = archive.find("VNLLayers")->array();
    layers->resize(2);
    TesselKeyset shorter(archive, &model);
    EXPECT_EQ(shorter.layers().size(), 4u);
    EXPECT_EQ(shorter.layerAtIndex(1)->controlAt(0, 0)->userName(), "layer 1");
    EXPECT_EQ(shorter.layerAtIndex(3)->index(), 3);

    // Pads the list to six entries with copies of layer 0.
    layers->resize(6, (*layers)[0]);
    log::Capture capture;
    TesselKeyset longer(archive, &model);
    EXPECT_EQ(longer.layers().size(), 4u);
    EXPECT_EQ(written(longer).array("VNLLayers")->size(), 4u);
    EXPECT_TRUE(capture.contains("layers beyond the keyset's 4 are ignored"));
}

// Indexes out of range clamp: 9 gives the last layer and -2 gives the first.
TEST_F(KeysetTest, LayerAtIndexClamps) {
    TesselKeyset keyset(&model);
    EXPECT_EQ(keyset.layerAtIndex(9), keyset.layers()[3].get());
    EXPECT_EQ(keyset.layerAtIndex(-2), keyset.layers()[0].get());
}

// The copy keeps the icon, target ID, port, bundle ID, names and button groups, but resets the
// emulation mode to 0 and drops emulation actions.
TEST_F(KeysetTest, CopyWithoutEmulationKeepsEverythingButEmulation) {
    TesselKeyset keyset("Pro", kUnknown, std::string("com.x.Pro"), &model);
    keyset.setIcon(png(32));
    keyset.setTargetID(fourCCFromText("PrX1"));
    keyset.setEmulationMode(2);
    keyset.setReverseRBButtons(true);
    keyset.setConnectViaEthernet(true);
    keyset.setEthernetPort(50001);
    keyset.setAllControlsToActionMode(ActionMode::Emulation);
    auto& layer = dynamic_cast<TesselLayer&>(*keyset.layerAtIndex(0));
    layer.controlAt(4, 0)->setUserName("Pan");
    // This is the only control taken out of emulation, so it holds the one action expected to
    // survive.
    layer.controlAt(6, 0)->setActionMode(ActionMode::NativeMIDI);
    layer.buttonGroups().create("G");
    layer.buttonGroups().addButton(7, 0);

    const auto copy = keyset.copyWithoutEmulation();
    auto& product = dynamic_cast<TesselKeyset&>(*copy);
    EXPECT_EQ(product.emulationMode(), 0u);
    EXPECT_EQ(product.icon(), keyset.icon());
    EXPECT_EQ(product.targetID(), keyset.targetID());
    EXPECT_TRUE(product.reverseRBButtons());
    EXPECT_EQ(product.ethernetPort(), 50001u);
    EXPECT_EQ(product.bundleID(), "com.x.Pro");

    std::size_t actions = 0;
    for (const auto& copiedLayer : product.layers()) {
        for (const auto& group : copiedLayer->groups()) {
            for (const auto& control : group) {
                if (!control->action())
                    continue;
                ++actions;
                // No surviving action may have kind 6, and each must be owned by its copied
                // control.
                EXPECT_NE(control->action()->actionKind(), 6);
                EXPECT_EQ(control->action()->owningControl(), control.get());
            }
        }
    }
    EXPECT_EQ(actions, 1u);
    auto& copiedLayer = dynamic_cast<TesselLayer&>(*product.layerAtIndex(0));
    EXPECT_EQ(copiedLayer.controlAt(4, 0)->userName(), "Pan");
    // Button groups are copied with the whole layer, unlike the single-control copy. So control 7
    // of group 24, added above, still reports group 0.
    EXPECT_EQ(copiedLayer.buttonGroups().archive(), layer.buttonGroups().archive());
    EXPECT_EQ(
        dynamic_cast<VNLMultiColorButtonControl&>(*copiedLayer.controlAt(24, 7)).memberOfGroup(),
        0);
}

// Button-group edits go through the selected layer and reach no other layer.
TEST_F(KeysetTest, ButtonGroupOperationsActOnTheSelectedLayer) {
    auto& keyset = dynamic_cast<TesselKeyset&>(*model.keysetAtIndex(0));
    model.setSelectedLayerIndex(2);
    TesselKyButtonGroups& edited = model.selectedTesselLayer()->buttonGroups();
    EXPECT_TRUE(edited.create("L2"));
    edited.addButton(3, 0);
    EXPECT_EQ(dynamic_cast<TesselLayer&>(*keyset.layerAtIndex(2)).buttonGroups().count(), 1);
    EXPECT_EQ(dynamic_cast<TesselLayer&>(*keyset.layerAtIndex(0)).buttonGroups().count(), 0);
    EXPECT_EQ(edited.groupOf(3), 0);
    EXPECT_EQ(edited.archive().size(), 1u);
    model.setSelectedLayerIndex(0);
    // Layer 0 has no groups, so asking for group 0's name gives "Unknown!".
    EXPECT_EQ(model.selectedTesselLayer()->buttonGroups().nameOf(0), "Unknown!");
}

}  // namespace
}  // namespace vnl::app
