/*
 * Answers the surface-layout queries with a logged error and a failure value until a product
 * subclass overrides them, and serves fixed name tables for special modes, MIDI modes,
 * mouse-position descriptions, mouse operations and emulated buttons and encoders. Each table
 * lookup goes through one bounds check. Depending on the query, it then declines with nullopt or
 * falls back to the table's first entry. A file-level pointer tracks the instance constructed
 * last, so other code reaches it through defaultConstantServer without holding it.
 */
#include "app/model/VNL_Constant_Server.h"

#include <array>

#include "platform/log/Log.h"

namespace vnl::app {

namespace {

using Index = VNL_Constant_Server::Index;

// Points at the most recently constructed server. Constructing A then B leaves it on B, and
// destroying A afterwards keeps it on B. Destroying B leaves nullptr, even if an older instance is
// still alive.
VNL_Constant_Server* sharedInstance = nullptr;

// These have static storage so the record-returning defaults can hand out references that stay
// valid for the whole run. Both equal a default-constructed record, the "none" value.
const SourceControlGroup kNoSourceControlGroup{};
const EmulatedDisplayInfo kNoEmulatedDisplayInfo{};

// Indexed by special mode number; the eleven entries cover modes 0 through 10, the range
// specialModeDescriptor accepts.
constexpr std::array<std::string_view, 11> kSpecialModeDescriptors{
    "Undefined",        "Developer Mode",          "Trackball Sensitivity",   "Reserved",
    "Layer 1 Selector", "Layer 2 Selector",        "Layer 3 Selector",        "Layer 4 Selector",
    "Raw Ethernet",     "Show/Hide Button Labels", "Select Layers with Knob",
};

// Indexed by location type. Slots 1 to 7 take two numbers and then a window or target text, in
// that order, so callers must pass arguments in that order; slot 0 takes no arguments.
constexpr std::array<std::string_view, 8> kCaptureModeFormats{
    "The mouse pointer will not be repositioned before clicking.",
    "Move mouse pointer to %.0f, %.0f from top left of window \"%@\" before clicking",
    "Move mouse pointer to %.0f, %.0f from top right of window \"%@\" before clicking",
    "Move mouse pointer to %.0f from top, %.0f%% of width of window \"%@\" before clicking",
    "Move mouse pointer to %.0f, %.0f from bottom left of window \"%@\" before clicking",
    "Move mouse pointer to %.0f, %.0f from bottom right of window \"%@\" before clicking",
    "Move mouse pointer to %.0f from bottom, %.0f%% of width of window \"%@\" before clicking",
    "Move mouse pointer to %.0f, %.0f from top left of %@ before clicking",
};

// Same indexing as the long formats, but every slot starts with an extra "%@" text argument before
// the two numbers and the window name; slot 0 is only that text.
constexpr std::array<std::string_view, 8> kCaptureModeShortFormats{
    "%@",
    "%@ at %.0f, %.0f from top left of \"%@\"",
    "%@ at %.0f, %.0f from top right of \"%@\"",
    "%@ at %.0f from top, %.0f%% of width of \"%@\"",
    "%@ at %.0f, %.0f from bottom left of \"%@\"",
    "%@ at %.0f, %.0f from bottom right of \"%@\"",
    "%@ at %.0f from bottom, %.0f%% of width of \"%@\"",
    "%@ at %.0f, %.0f from top left of \"%@\"",
};

// Operation 10 is accepted by the editors but has no name.
constexpr std::array<std::optional<std::string_view>, 11> kMouseActionStrings{
    "",
    "Click",
    "Horizontal Move",
    "Vertical Move",
    "Horizontal Drag",
    "Vertical Drag",
    "Horizontal Scroll Wheel",
    "Vertical Scroll Wheel",
    "360 Move",
    "360 Drag",
    std::nullopt,
};

// A group of the emulated protocol's buttons; an empty control name marks a
// position without a name.
struct ButtonEmulationGroup {
    // Returned as is by buttonEmulationGroupName.
    std::string_view name;
    // Holds up to nine controls. Positions past the listed names stay as empty views, which
    // buttonEmulationControlName reports as nullopt.
    std::array<std::string_view, 9> controls{};
};

// Indexed by emulated button group number. Groups with an empty list, such as "fkey" or "solo",
// have no named control, so every control query on them gives nullopt.
constexpr std::array<ButtonEmulationGroup, 22> kButtonEmulationGroups{{
    {"transport", {"rewind", "fast forward", "stop", "play", "record"}},
    {"fkey", {}},
    {"cursor", {"up", "down", "left", "right"}},
    {"bank_change", {"bank left", "bank right", "channel left", "channel right"}},
    {"assignment", {"track", "send", "pan/surround", "plug in", "eq", "instrument"}},
    {"utilities", {"save", "undo", "cancel", "enter"}},
    {"group", {}},
    {"smpte/beats", {}},
    {"flip", {}},
    {"global view",
     {"global view on/off", "midi tracks", "inputs", "audio tracks", "audio instrument", "aux",
      "busses", "output", "user"}},
    {"name/value", {}},
    {"modifiers", {"shift", "option", "control", "command"}},
    {"automation", {"read/off", "write", "trim", "touch", "latch"}},
    {"user switch", {"a", "b"}},
    {"miscellaneous",
     {"marker", "nudge", "cycle", "drop", "replace", "click", "solo", "zoom", "scrub"}},
    {"record/ready", {}},
    {"solo", {}},
    {"mute", {}},
    {"select", {}},
    {"pot switch", {}},
    {"touch sensor", {}},
    {"wheel mode", {"scrub", "shuttle"}},
}};

// Indexed by emulated encoder group number: 0 "pot", 1 "fader", 2 "display scroll".
constexpr std::array<std::string_view, 3> kEncoderEmulationGroups{"pot", "fader", "display scroll"};

// Shared bounds check for all tables: true only for 0 <= i < size, so both -1 and size itself are
// rejected.
template <typename Table>
bool inTable(const Table& table, Index i) {
    return i >= 0 && static_cast<std::size_t>(i) < table.size();
}

// Returns slot i when it is in range, otherwise slot 0, so each table used here needs a slot 0
// that works as a fallback. The result has the table's element type, which for kMouseActionStrings
// is an optional.
template <typename Table>
auto entryOrFirst(const Table& table, Index i) {
    return inTable(table, i) ? table[static_cast<std::size_t>(i)] : table[0];
}

}  // namespace

// Registers this instance as the shared one, replacing any earlier one without destroying it.
VNL_Constant_Server::VNL_Constant_Server() {
    sharedInstance = this;
}

// Clears the shared pointer only while it still names this instance, so destroying a replaced
// instance does not unregister its successor.
VNL_Constant_Server::~VNL_Constant_Server() {
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}

// Returns nullptr before the first construction and after the registered instance is destroyed.
VNL_Constant_Server* VNL_Constant_Server::defaultConstantServer() {
    return sharedInstance;
}

// ---- Product layout queries: a product subclass answers them --------------

std::optional<DataAddress> VNL_Constant_Server::onscreenGroupToDataGroup(Index, Index) const {
    // This is the pattern of each layout default below: log an error naming what a subclass must
    // override, then return a value callers treat as no answer (nullopt, 0, false or an all-zero
    // record).
    log::error("override onscreenGroup andControl toDataGroupIndex andControlIndex!!!");
    return std::nullopt;
}

std::optional<OnscreenAddress> VNL_Constant_Server::modelDataGroupIDToOnscreenGroup(Index,
                                                                                    Index) const {
    log::error("override modelDataGroupID andControlIndex toOnscreenGroup andControl!!!");
    return std::nullopt;
}

std::optional<DataAddress> VNL_Constant_Server::onscreenDisplayGroupToDataDisplayGroup(
    Index, Index) const {
    log::error(
        "VNL_Constant_Server subclasses MUST override onscreenDisplayGroup if control surface has "
        "a display!");
    return std::nullopt;
}

std::optional<OnscreenAddress> VNL_Constant_Server::modelDataDisplayGroupIDToOnscreenDisplayGroup(
    Index, Index) const {
    log::error(
        "VNL_Constant_Server subclasses MUST override modelDataDisplayGroupID if control surface "
        "has a display!");
    return std::nullopt;
}

std::optional<Index> VNL_Constant_Server::onscreenTrackballGroupIDForTrackball(Index) const {
    log::error("override onscreenTrackballGroupIDForTrackball!!!");
    return std::nullopt;
}

Index VNL_Constant_Server::trackballDataGroupID() const {
    log::error("override trackballDataGroupID!!!");
    return 0;
}

bool VNL_Constant_Server::onscreenGroupContainsChannelControls(Index) const {
    log::error("override onscreenGroupContainsChannelControls!!!");
    return false;
}

Index VNL_Constant_Server::lcdDisplayGroupID() const {
    log::error("override lcdDisplayGroupID!!!");
    return 0;
}

Index VNL_Constant_Server::tcDisplayGroupID() const {
    log::error("override tcDisplayGroupID!!!");
    return 0;
}

Index VNL_Constant_Server::idForLCDDisplay(Index, Index) const {
    log::error("override idForDisplay:line:!!!");
    return 0;
}

Index VNL_Constant_Server::idForTimecodeDisplay(Index) const {
    log::error("override idForDisplay:line:!!!");
    return 0;
}

// Unlike the other layout defaults, this one returns 0, meaning no text, without logging, so
// products without text displays need not override it.
Index VNL_Constant_Server::widthOfDisplay(Index, Index) const {
    return 0;
}

// Returns a reference to the shared all-zero record, which callers compare against to detect that
// there is no source.
const SourceControlGroup& VNL_Constant_Server::sourceControlGroupFromGroup(Index, Index) const {
    log::error("override encoderGroupFromGroup andDisplay!!!");
    return kNoSourceControlGroup;
}

std::optional<SourceControlGroup> VNL_Constant_Server::sourceButtonGroupFromGroup(Index,
                                                                                  Index) const {
    log::error("override sourceButtonGroupFromGroup andDisplay!!!");
    return std::nullopt;
}

const EmulatedDisplayInfo& VNL_Constant_Server::emulatedDisplayInfoFromGroup(Index, Index) const {
    log::error("override encoderGroupFromGroup andDisplay!!!");
    return kNoEmulatedDisplayInfo;
}

Index VNL_Constant_Server::numberOfControlsInGroup(Index) const {
    log::error("VNL_Constant_Server subclasses MUST override numberOfControlsInGroup!");
    return 0;
}

Index VNL_Constant_Server::numberOfDisplaysInGroup(Index) const {
    log::error("VNL_Constant_Server subclasses MUST override numberOfDisplaysInGroup!");
    return 0;
}

std::optional<std::string_view> VNL_Constant_Server::groupIconNameForGroup(Index) const {
    log::error("override groupIconNameForGroup!!!");
    return std::nullopt;
}

std::optional<std::string_view> VNL_Constant_Server::dataModelGroupNameForGroup(Index) const {
    log::error("override dataModelGroupNameForGroup!!!");
    return std::nullopt;
}

Index VNL_Constant_Server::peripheralCount() const {
    log::error("override peripheralCount!!!");
    return 0;
}

std::optional<std::string_view> VNL_Constant_Server::nibNameForPeripheralAtIndex(Index) const {
    log::error("override nibNameForPeripheralAtIndex!!!");
    return std::nullopt;
}

std::optional<std::string_view> VNL_Constant_Server::lcdButtonOnImageNameAtIndex(Index) const {
    log::error("override lcdButtonOnImageNameAtIndex!!!");
    return std::nullopt;
}

std::optional<std::string_view> VNL_Constant_Server::lcdButtonOffImageNameAtIndex(Index) const {
    log::error("override lcdButtonOffImageNameAtIndex!!!");
    return std::nullopt;
}

std::optional<std::string_view> VNL_Constant_Server::lcdButtonSelectedOnImageNameAtIndex(
    Index) const {
    log::error("override lcdButtonSelectedOnImageNameAtIndex!!!");
    return std::nullopt;
}

std::optional<std::string_view> VNL_Constant_Server::lcdButtonSelectedOffImageNameAtIndex(
    Index) const {
    log::error("override lcdButtonSelectedOffImageNameAtIndex!!!");
    return std::nullopt;
}

// Used when a product does not override it; unlike the layout queries above, it logs nothing.
Index VNL_Constant_Server::numLayers() const {
    return 4;
}

// ---- Generic name tables ---------------------------------------------------

std::optional<std::string_view> VNL_Constant_Server::specialModeDescriptor(Index mode) const {
    // An out-of-range mode gives nullopt here instead of falling back to slot 0, so "Undefined"
    // comes only from mode 0.
    if (!inTable(kSpecialModeDescriptors, mode)) {
        return std::nullopt;
    }
    return kSpecialModeDescriptors[static_cast<std::size_t>(mode)];
}

// Only modes 2, 3 and 4 have their own names; 0, 1, negative modes and any larger mode all report
// "Native MIDI".
std::string_view VNL_Constant_Server::midiModeDescriptor(Index mode) const {
    switch (mode) {
        case 2:
            return "Custom MIDI";
        case 3:
            return "Horizontal";
        case 4:
            return "Vertical";
        default:
            return "Native MIDI";
    }
}

// Example: type 3 gives the "from top, percent of width" format, while type 8 or -1 falls back to
// type 0's format, which takes no arguments.
std::string_view VNL_Constant_Server::captureModeFormatString(Index locationType) const {
    return entryOrFirst(kCaptureModeFormats, locationType);
}

std::string_view VNL_Constant_Server::captureModeShortFormatString(Index locationType) const {
    return entryOrFirst(kCaptureModeShortFormats, locationType);
}

// Operation 10 yields nullopt from its slot, but an out-of-range operation such as 11 yields slot
// 0's empty name. By value alone, callers cannot tell an out-of-range operation from operation 0.
std::optional<std::string_view> VNL_Constant_Server::mouseActionString(Index operation) const {
    return entryOrFirst(kMouseActionStrings, operation);
}

// Valid groups are 0 through 21; any other group gives nullopt.
std::optional<std::string_view> VNL_Constant_Server::buttonEmulationGroupName(Index group) const {
    if (!inTable(kButtonEmulationGroups, group)) {
        return std::nullopt;
    }
    return kButtonEmulationGroups[static_cast<std::size_t>(group)].name;
}

// Valid groups are 0 through 2.
std::optional<std::string_view> VNL_Constant_Server::encoderEmulationGroupName(Index group) const {
    if (!inTable(kEncoderEmulationGroups, group)) {
        return std::nullopt;
    }
    return kEncoderEmulationGroups[static_cast<std::size_t>(group)];
}

std::optional<std::string_view> VNL_Constant_Server::buttonEmulationControlName(
    Index group, Index control) const {
    // The group is checked first so that a controls array is only read for a real group.
    if (!inTable(kButtonEmulationGroups, group)) {
        return std::nullopt;
    }
    const auto& controls = kButtonEmulationGroups[static_cast<std::size_t>(group)].controls;
    // Example: group 0 ("transport") lists five names, so control 2 gives "stop". Control 5 is
    // inside the nine-slot array but empty and gives nullopt, and control 9 is out of range and
    // also gives nullopt.
    if (!inTable(controls, control) || controls[static_cast<std::size_t>(control)].empty()) {
        return std::nullopt;
    }
    return controls[static_cast<std::size_t>(control)];
}

}  // namespace vnl::app
