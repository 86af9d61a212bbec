/*
 * Models a keyset: its name, four-character signature, optional bundle ID, a derived target ID, a
 * PNG icon, its connection and emulation settings, and a fixed set of layers. Every constructed
 * keyset registers its target ID text in a process-wide list, so that IDs derived from bundle IDs
 * can be made distinct. Subclasses must supply the layers through createLayers and
 * createLayerFromArchive. readArchive fills stored values into layers that already exist, and
 * writeTo emits everything back under the same keys. Lookups by layer clamp the index instead of
 * failing.
 */
#include "app/model/VNLKeyset.h"

#include <algorithm>
#include <array>

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLText.h"
#include "platform/log/Log.h"

namespace vnl::app {
namespace {

using Need = VNLArchiveReader::Need;

// isAcceptableIcon compares the first bytes of an icon with this header.
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The length of a target ID text, with one byte per character in the packed code.
constexpr std::size_t kCodeLength = 4;

std::vector<std::u32string>& registry() {
    // Kept function-local so the list exists at first use. Only the constructor appends and
    // nothing removes an entry, so the list grows with every keyset made.
    static std::vector<std::u32string> texts;
    return texts;
}

bool registered(const std::u32string& text) {
    const auto& texts = registry();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The four characters packed first-most-significant; a shorter text is
// padded with blanks, and a character beyond one byte gives "????".
std::uint32_t packCode(const std::u32string& text) {
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < kCodeLength; ++i) {
        const char32_t c = i < text.size() ? text[i] : U' ';
        if (c == 0 || c > 0xFF)
            return VNLKeyset::kUnknownSignature;
        code = (code << 8) | static_cast<std::uint32_t>(c);
    }
    return code;
}

std::u32string textFromBundleID(const std::string& bundleID) {
    // Only the part after the last dot counts, and with no dot the whole ID is used:
    // "org.demo.editor" gives the text "edit".
    const auto dot = bundleID.rfind('.');
    std::u32string text =
        toCodePoints(dot == std::string::npos ? bundleID : bundleID.substr(dot + 1));
    // An empty name gives "---"; any other is cut or filled with dashes to the
    // code's length.
    if (text.empty())
        text = U"---";
    else
        text.resize(kCodeLength, U'-');
    return text;
}

// Each position in turn: while the text is taken, raise that character by one.
void makeUnique(std::u32string& text) {
    // If "edit" is taken it becomes "fdit"; if that is taken too it becomes "feit", and so on for
    // up to four bumps, the last of which is not checked. A three-dash text has no fourth place to
    // bump.
    for (std::size_t position = 0; position < kCodeLength; ++position) {
        if (!registered(text))
            break;
        if (position < text.size())
            ++text[position];
    }
}

}  // namespace

VNLKeyset::VNLKeyset(std::optional<std::string> name, std::uint32_t signature,
                     std::optional<std::string> bundleID, VNLModelData* owner)
    : owner_(owner), name_(std::move(name)), signature_(signature), bundleID_(std::move(bundleID)) {
    // The registered text is the one makeTargetID returns, so a later keyset with the same bundle
    // name gets a bumped ID.
    registry().push_back(makeTargetID());
    // Only capacity is reserved; layers_ stays empty until a subclass fills it.
    layers_.reserve(static_cast<std::size_t>(numberOfLayers()));
}

// Only the name, signature and bundle ID are taken here; readArchive must be called afterwards for
// everything else.
VNLKeyset::VNLKeyset(const VNLArchiveReader& archive, VNLModelData* owner)
    : VNLKeyset(archive.string(VNL_Key_Name),
                fourCCFromText(archive.string(VNL_Key_Signature, Need::Required).value_or("")),
                archive.string(VNL_Key_AppBundleID), owner) {}

VNLKeyset::~VNLKeyset() = default;

void VNLKeyset::createTargetID() {
    // Recomputes targetID_ without adding another registry entry.
    makeTargetID();
}

std::u32string VNLKeyset::makeTargetID() {
    targetID_ = signature_;
    // A real signature, or the lack of a bundle ID to derive from, makes the signature itself the
    // target ID.
    if ((signature_ != kUnknownSignature && signature_ != 0) || !bundleID_) {
        return toCodePoints(fourCCText(signature_));
    }
    std::u32string text = textFromBundleID(*bundleID_);
    makeUnique(text);
    // The packed code, not the text, is what writeTo stores under the target ID key.
    targetID_ = packCode(text);
    return text;
}

std::vector<std::string> VNLKeyset::targetIDs() {
    std::vector<std::string> texts;
    // Lists all registered IDs in construction order, including those of keysets already
    // destroyed.
    for (const std::u32string& text : registry())
        texts.push_back(fromCodePoints(text));
    return texts;
}

bool VNLKeyset::isAcceptableIcon(std::span<const std::uint8_t> bytes) {
    // Checking the size before comparing keeps std::equal from reading past the end of a short
    // buffer.
    return bytes.size() <= kMaxIconBytes && bytes.size() >= kPngSignature.size() &&
           std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

bool VNLKeyset::setIcon(std::vector<std::uint8_t> png) {
    // An empty vector clears the icon; a rejected one leaves the old icon in place and returns
    // false.
    if (!png.empty() && !isAcceptableIcon(png))
        return false;
    icon_ = std::move(png);
    return true;
}

void VNLKeyset::readArchive(const VNLArchiveReader& archive) {
    // A stored target ID wins over a derived one; only without it is the ID recomputed from the
    // signature and bundle ID.
    if (auto stored = archive.string(VNL_Key_AppTargetID, Need::Required)) {
        targetID_ = fourCCFromText(*stored);
    } else {
        createTargetID();
    }
    if (const plist::Data* icon = archive.data(VNL_Key_AppIcon)) {
        if (!setIcon(icon->bytes)) {
            archive.note("an icon that is not PNG data of at most 1 MiB is ignored");
        }
    }
    // Each missing setting falls back to 0 or false.
    emulationMode_ = archive.uint64(VNL_Key_EmulationMode, Need::Required).value_or(0);
    oneTouchRecord_ = archive.flag(VNL_Key_OneTouchRecord, Need::Required).value_or(false);
    connectViaEthernet_ = archive.flag(VNL_Key_ConnectViaEthernet, Need::Required).value_or(false);
    ethernetPort_ = archive.uint32(VNL_Key_EthernetPort, Need::Required).value_or(0);
    locked_ = archive.flag(VNL_Key_Lock, Need::Required).value_or(false);
    readLayers(archive);
}

void VNLKeyset::readLayers(const VNLArchiveReader& archive) {
    const plist::Array* stored = archive.array(VNL_Key_Layers, Need::Required);
    if (!stored)
        return;
    // Extra stored layers are only noted; the loop below stops at the shorter of the two lists.
    if (static_cast<std::int64_t>(stored->size()) > numberOfLayers()) {
        archive.note("layers beyond the keyset's 4 are ignored");
    }
    // Because the loop is bounded by layers_.size(), the subclass must already have created the
    // layers, or nothing is read.
    for (std::size_t i = 0; i < layers_.size() && i < stored->size(); ++i) {
        const plist::Dict* dict = (*stored)[i].dict();
        if (!dict) {
            archive.note("a layer that is not a dictionary keeps its defaults");
            continue;
        }
        // The layer's position is passed so the subclass can build the right kind of layer; a null
        // result keeps the existing layer.
        if (auto layer = createLayerFromArchive(VNLArchiveReader(*dict, "layer"),
                                                static_cast<std::int64_t>(i))) {
            layers_[i] = std::move(layer);
        }
    }
}

void VNLKeyset::writeTo(plist::Dict& dict) const {
    if (name_)
        put(dict, VNL_Key_Name, *name_);
    // The signature is always written, while the name and bundle ID are omitted when absent.
    put(dict, VNL_Key_Signature, fourCCText(signature_));
    if (bundleID_)
        put(dict, VNL_Key_AppBundleID, *bundleID_);
    put(dict, VNL_Key_AppTargetID, fourCCText(targetID_));
    if (!icon_.empty())
        put(dict, VNL_Key_AppIcon, plist::Data{icon_});
    put(dict, VNL_Key_EmulationMode, plist::Value(static_cast<std::int64_t>(emulationMode_)));
    put(dict, VNL_Key_OneTouchRecord, plist::Value(std::int64_t{oneTouchRecord_ ? 1 : 0}));
    put(dict, VNL_Key_ConnectViaEthernet, plist::Value(std::int64_t{connectViaEthernet_ ? 1 : 0}));
    put(dict, VNL_Key_EthernetPort, plist::Value(static_cast<std::int64_t>(ethernetPort_)));
    put(dict, VNL_Key_Lock, plist::Value(locked_));
    plist::Array layers;
    // Every slot of layers_ must hold a layer, since each one is dereferenced.
    for (const auto& layer : layers_) {
        plist::Dict stored;
        layer->writeTo(stored);
        layers.emplace_back(std::move(stored));
    }
    put(dict, VNL_Key_Layers, std::move(layers));
}

VNLLayer* VNLKeyset::layerAtIndex(std::int64_t index) const {
    if (layers_.empty())
        return nullptr;
    const auto last = static_cast<std::int64_t>(layers_.size()) - 1;
    // Out-of-range indexes are clamped: with 4 layers, -1 gives layer 0 and 9 gives layer 3.
    return layers_[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))].get();
}

VNLControl* VNLKeyset::controlForLayer(std::int64_t layer, std::int64_t group,
                                       std::int64_t index) const {
    const VNLLayer* found = layerAtIndex(layer);
    return found ? found->controlForGroup(group, index) : nullptr;
}

VNLControl* VNLKeyset::displayForLayer(std::int64_t layer, std::int64_t group,
                                       std::int64_t index) const {
    const VNLLayer* found = layerAtIndex(layer);
    return found ? found->displayControlForGroup(group, index) : nullptr;
}

void VNLKeyset::setAllControlsToActionMode(std::int64_t mode) {
    for (const auto& layer : layers_)
        layer->setAllControlsToActionMode(mode);
}

std::unique_ptr<VNLKeyset> VNLKeyset::copyWithoutEmulation() const {
    // The base class cannot make a copy of the right kind, so it logs and returns nullptr.
    log::info("subclasses of VNLKeyset MUST override copyWithoutEmulation:");
    return nullptr;
}

bool VNLKeyset::copyToWithoutEmulation(VNLKeyset& other) const {
    // The copy always ends with emulation mode 0; every other setting is copied as it is.
    other.emulationMode_ = 0;
    other.name_ = name_;
    other.signature_ = signature_;
    other.bundleID_ = bundleID_;
    other.targetID_ = targetID_;
    other.icon_ = icon_;
    other.oneTouchRecord_ = oneTouchRecord_;
    other.connectViaEthernet_ = connectViaEthernet_;
    other.ethernetPort_ = ethernetPort_;
    other.locked_ = locked_;
    // Layers are copied pairwise up to the shorter list, each dropping its emulation through the
    // layer's own copy. The target ID is copied, not registered again.
    for (std::size_t i = 0; i < layers_.size() && i < other.layers_.size(); ++i) {
        other.layers_[i]->copyFromLayerWithoutEmulation(*layers_[i]);
    }
    return true;
}

void VNLKeyset::createLayers() {
    log::info("Must Override createLayers!");
}

// The base version returns nullptr, which readLayers treats as keeping the existing layer.
std::unique_ptr<VNLLayer> VNLKeyset::createLayerFromArchive(const VNLArchiveReader&, std::int64_t) {
    log::info("VNLKeyset subclasses must override createLayerFromArchive");
    return nullptr;
}

void VNLKeyset::printMappings() const {
    log::info("\n%s\n", name_.value_or("").c_str());
    const VNLLayer* layer = layerAtIndex(0);
    if (!layer)
        return;
    for (const auto& group : layer->groups()) {
        for (const auto& control : group) {
            // Each logged line pairs a control's name with its user name or, when it has none,
            // with its action's description.
            std::string second = control->userName().value_or("");
            if (second.empty() && control->action()) {
                second = control->action()->actionDescriptor().value_or("");
            }
            log::info("%s\t%s", control->name().c_str(), second.c_str());
        }
    }
}

}  // namespace vnl::app
