/*
 * Copies into plain values the parts of a layer that the unit's group commands change, and writes
 * them back. `of` takes the group records, a membership-and-latch pair for each LCD button slot of
 * data group 24, and the archived dictionaries of each requested whole button and its display.
 * `restoreTo` rebuilds those whole buttons first, then puts back the records, and finally the
 * per-button marks, which the records' restore leaves alone.
 */
#include "app/model/TesselKyLayerSnapshot.h"

#include <string>

#include "VNLCommon/ControlGroups.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLLCDButtonDisplayControl.h"
#include "app/model/VNLMultiColorButtonControl.h"

namespace vnl::app {

namespace {

constexpr std::int64_t kButtons = common::Index(common::ControlGroup::KyLCDButtons);
constexpr std::int64_t kDisplays = common::Index(common::DisplayGroup::KyLCDButtons);

// Null when the slot is empty or holds a control of another class, since the cast yields null for
// both.
VNLMultiColorButtonControl* lcdButton(const TesselLayer& layer, std::int64_t index) {
    return dynamic_cast<VNLMultiColorButtonControl*>(layer.controlAt(kButtons, index));
}

// Zero when the layer has no data group at index kButtons, so no memberships are taken.
std::int64_t lcdButtonCount(const TesselLayer& layer) {
    return static_cast<std::int64_t>(layer.groups().size()) > kButtons
               ? static_cast<std::int64_t>(layer.groups()[kButtons].size())
               : 0;
}

}  // namespace

TesselKyLayerSnapshot TesselKyLayerSnapshot::of(const TesselLayer& layer,
                                                std::set<std::int64_t> wholeButtons) {
    TesselKyLayerSnapshot snapshot;
    snapshot.records_ = layer.buttonGroups().records();
    for (std::int64_t index = 0; index < lcdButtonCount(layer); ++index) {
        const VNLMultiColorButtonControl* button = lcdButton(layer, index);
        // An empty slot still gets an entry (no group, unlatched), which keeps the list indexed by
        // button position for restoreTo.
        snapshot.memberships_.push_back(
            button ? Membership{button->memberOfGroup(), button->latched()}
                   : Membership{VNLMultiColorButtonControl::kNoGroup, false});
    }
    for (const std::int64_t index : wholeButtons) {
        const std::string key = std::to_string(index);
        // A missing button or display leaves no entry under its key; restoreTo skips keys it
        // cannot find.
        if (const VNLControl* button = layer.controlAt(kButtons, index)) {
            plist::Dict dict;
            button->writeTo(dict);
            snapshot.buttons_.set(key, std::move(dict));
        }
        if (const VNLControl* display = layer.displayAt(kDisplays, index)) {
            plist::Dict dict;
            display->writeTo(dict);
            snapshot.displays_.set(key, std::move(dict));
        }
    }
    snapshot.wholeButtons_ = std::move(wholeButtons);
    return snapshot;
}

// The whole buttons first: taking over a button's content sets its latch,
// which the memberships then put back as they were with it.
void TesselKyLayerSnapshot::restoreTo(TesselLayer& layer) const {
    for (const std::int64_t index : wholeButtons_) {
        const std::string key = std::to_string(index);
        const plist::Dict* buttonDict = buttons_.dict(key);
        auto* button = lcdButton(layer, index);
        // A temporary control is built from the stored dictionary by the layer's own factory and
        // only its content is copied over, so the layer keeps the same control object.
        if (buttonDict && button) {
            const auto kept = layer.createControlFromArchive(
                VNLArchiveReader(*buttonDict, "kept button"), kButtons, index);
            if (const auto* from = dynamic_cast<const VNLMultiColorButtonControl*>(kept.get())) {
                button->copyMultiColorButton(*from);
            }
        }
        const plist::Dict* displayDict = displays_.dict(key);
        auto* display = dynamic_cast<VNLLCDButtonDisplayControl*>(layer.displayAt(kDisplays, index));
        if (displayDict && display) {
            const auto kept = layer.createControlFromArchive(
                VNLArchiveReader(*displayDict, "kept display"), kDisplays, index);
            if (const auto* from = dynamic_cast<const VNLLCDButtonDisplayControl*>(kept.get())) {
                display->copyDisplay(*from);
            }
        }
    }
    layer.buttonGroups().restore(records_);
    for (std::size_t index = 0; index < memberships_.size(); ++index) {
        if (VNLMultiColorButtonControl* button =
                lcdButton(layer, static_cast<std::int64_t>(index))) {
            // Layer buttons at positions past the number taken keep their current marks.
            button->setMemberOfGroup(memberships_[index].group);
            button->setLatched(memberships_[index].latched);
        }
    }
}

}  // namespace vnl::app
