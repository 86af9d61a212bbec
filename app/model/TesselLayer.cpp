/*
 * Fills in the product layer's factories and archive hooks on top of VNLLayer. The layout comes
 * from the tessel tables. Every control, whether made from a name or from an archive, is built
 * through one switch on its type code. Emulated actions are picked from the tessel emulation
 * records by each control's group and index. The button groups ride along with the base layer:
 * they are read after the layer's archive, written after the base keys into the same dictionary,
 * and copied after the base copy.
 */
#include "app/model/TesselLayer.h"

#include "app/model/TesselButtonDisplayMidiEmulationAction.h"
#include "app/model/TesselLayoutTables.h"
#include "app/model/VNL4WayControl.h"
#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLButtonControl.h"
#include "app/model/VNLButtonEmulationAction.h"
#include "app/model/VNLEncoderControl.h"
#include "app/model/VNLEncoderEmulationAction.h"
#include "app/model/VNLFaderControl.h"
#include "app/model/VNLJogControl.h"
#include "app/model/VNLJogEmulationAction.h"
#include "app/model/VNLJoystickControl.h"
#include "app/model/VNLLCDButtonDisplayControl.h"
#include "app/model/VNLLCDDisplayControl.h"
#include "app/model/VNLLCDDisplayEmulationAction.h"
#include "app/model/VNLMultiColorButtonControl.h"
#include "app/model/VNLShuttleControl.h"
#include "app/model/VNLTimecodeDisplayControl.h"
#include "app/model/VNLTimecodeDisplayEmulationAction.h"

namespace vnl::app {
namespace {

// if constexpr picks the constructor at compile time: a std::string source gives the (type, name,
// place) form, and any other source (the archive reader here) gives (reader, place), where type
// has served only to choose the class.
template <typename Control, typename Source>
std::unique_ptr<VNLControl> makeControl(std::int64_t type, const Source& source,
                                        const VNLControlPlace& place) {
    if constexpr (std::is_same_v<Source, std::string>) {
        return std::make_unique<Control>(type, source, place);
    } else {
        return std::make_unique<Control>(source, place);
    }
}

// The class of a control type code, made from a name or from an archive.
template <typename Source>
std::unique_ptr<VNLControl> controlOfType(std::int64_t type, const Source& source,
                                          const VNLControlPlace& place) {
    // Two display codes share VNLLCDDisplayControl; an unknown code yields nullptr, which both
    // factory methods return as is.
    switch (type) {
        case ControlType::Button:
            return makeControl<VNLButtonControl>(type, source, place);
        case ControlType::Encoder:
            return makeControl<VNLEncoderControl>(type, source, place);
        case ControlType::FourWay:
            return makeControl<VNL4WayControl>(type, source, place);
        case ControlType::Shuttle:
            return makeControl<VNLShuttleControl>(type, source, place);
        case ControlType::Jog:
            return makeControl<VNLJogControl>(type, source, place);
        case ControlType::LCDDisplay:
        case ControlType::TesselKyLCDDisplay:
            return makeControl<VNLLCDDisplayControl>(type, source, place);
        case ControlType::TimecodeDisplay:
            return makeControl<VNLTimecodeDisplayControl>(type, source, place);
        case ControlType::Fader:
            return makeControl<VNLFaderControl>(type, source, place);
        case ControlType::Joystick:
            return makeControl<VNLJoystickControl>(type, source, place);
        case ControlType::MultiColorButton:
            return makeControl<VNLMultiColorButtonControl>(type, source, place);
        case ControlType::LCDButtonDisplay:
            return makeControl<VNLLCDButtonDisplayControl>(type, source, place);
        default:
            return nullptr;
    }
}

}  // namespace

TesselLayer::TesselLayer(VNLModelData* owner, std::int64_t index, VNLKeyset* keyset)
    : VNLLayer(owner, index, keyset) {
    // A fresh layer gets its controls here; the groups start empty, since buttonGroups_ is built
    // before this body runs.
    createControls();
}

TesselLayer::TesselLayer(const VNLArchiveReader& archive, VNLModelData* owner, std::int64_t index,
                         VNLKeyset* keyset)
    : VNLLayer(owner, index, keyset) {
    // The groups are read after the controls, from the same archive.
    readArchive(archive);
    buttonGroups_.readFrom(archive);
}

// ---- Tables and factories ---------------------------------------------------

std::span<const VNLLayoutEntry> TesselLayer::controlInitDataForGroupID(std::int64_t group) const {
    return tessel::controlTable(group);
}

std::span<const VNLLayoutEntry> TesselLayer::displayInitDataForGroupID(std::int64_t group) const {
    return tessel::displayTable(group);
}

std::unique_ptr<VNLControl> TesselLayer::controlFromType(std::int64_t type, std::string name,
                                                         const VNLControlPlace& place) const {
    // name is a std::string, so the template takes the name branch of makeControl.
    return controlOfType(type, name, place);
}

std::unique_ptr<VNLControl> TesselLayer::createControlFromArchive(const VNLArchiveReader& archive,
                                                                  std::int64_t group,
                                                                  std::int64_t index) {
    // A stored control without a type is a button, as the type key reads 0.
    const std::int64_t type = archive.int64(VNL_Key_Type).value_or(ControlType::Button);
    // Here Source is the reader, so the control is constructed from the archive rather than from a
    // name.
    return controlOfType(type, archive, placeFor(group, index));
}

std::unique_ptr<VNLAction> TesselLayer::createEmulatedActionForControl(VNLControl& control) const {
    // The record gives the emulated group, the control within it, and the named and
    // only-control-in-group flags; the switch then picks the action class by the record's kind.
    const tessel::ControlEmulation record =
        tessel::controlEmulation(control.groupID(), control.controlIndex());
    const VNLEmulatedControl emulated{record.group, record.control, record.named,
                                      record.onlyControlInGroup};
    switch (record.kind) {
        case tessel::EmulatedKind::Button:
            return std::make_unique<VNLButtonEmulationAction>(&control, emulated);
        case tessel::EmulatedKind::Encoder:
            return std::make_unique<VNLEncoderEmulationAction>(&control, emulated);
        case tessel::EmulatedKind::Jog:
            return std::make_unique<VNLJogEmulationAction>(&control, emulated);
        case tessel::EmulatedKind::Fader:
            return std::make_unique<VNLFaderEmulationAction>(&control, emulated);
        default:
            return nullptr;
    }
}

std::unique_ptr<VNLAction> TesselLayer::createEmulatedActionForDisplay(VNLControl& display) const {
    const tessel::DisplayEmulation record =
        tessel::displayEmulation(display.groupID(), display.controlIndex());
    // Main LCD lines and unit lines pass the record's source, which displayEmulation sets to the
    // line index 0 or 1; timecode takes none, and LCD button displays are built in emulate mode.
    switch (record.kind) {
        case ControlType::LCDDisplay:
        case ControlType::TesselKyLCDDisplay:
            return std::make_unique<VNLLCDDisplayEmulationAction>(&display, record.source);
        case ControlType::TimecodeDisplay:
            return std::make_unique<VNLTimecodeDisplayEmulationAction>(&display);
        case ControlType::LCDButtonDisplay:
            return std::make_unique<TesselButtonDisplayMidiEmulationAction>(
                &display, TesselButtonDisplayMidiEmulationAction::kEmulate);
        default:
            return nullptr;
    }
}

// ---- Archive ----------------------------------------------------------------

void TesselLayer::writeTo(plist::Dict& dict) const {
    VNLLayer::writeTo(dict);
    // Base keys go in first, then the two group keys are added to the same dictionary.
    buttonGroups_.writeTo(dict);
}

void TesselLayer::copyFromLayerWithoutEmulation(const VNLLayer& other) {
    VNLLayer::copyFromLayerWithoutEmulation(other);
    // Only a TesselLayer source has groups to copy; from any other layer, this layer's groups stay
    // as they were. Because this runs after the base copy, the marks the groups set are the last
    // written to the LCD buttons.
    if (const auto* source = dynamic_cast<const TesselLayer*>(&other))
        buttonGroups_.copyFrom(source->buttonGroups_);
}

}  // namespace vnl::app
