/*
 * Describes each control and display of the product in two tables built at compile time, and
 * manages the layer's LCD-button groups. BuildControlTable and BuildDisplayTable fill one row per
 * control or display with its kind, whether it responds to MIDI, and a generated name.
 * ControlInitDataForGroup and DisplayInitDataForGroup serve these tables by group. Refreshing a
 * group activates only the controls or displays in view, chosen from the keyset's bank selections.
 * Button groups are read from an archived array of decimal button numbers, and each group
 * remembers one selected member, so selecting another member deselects the previous one.
 */
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "platform/log/Log.h"

namespace {

using GroupRows = Tessel_DriverLayer::GroupRows;
using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;
using vnl::common::Index;
using G = ControlGroup;
using D = DisplayGroup;
using vnl::common::kKyActionsPerParameter;
using vnl::common::kKyActionsPerParameterBank;
using vnl::common::kKyLCDButtonsPerBank;
using vnl::common::kKyParametersPerBank;

// Same count of LCD-button banks as Tessel_DriverKeyset::kTesselKyBanks.
constexpr std::uint32_t kKyLCDButtonBanks = 10;
constexpr std::uint32_t kKyParameterBanks = 8;

constexpr std::uint32_t kButton = VNL_DriverControl::kButton;
constexpr std::uint32_t kEncoder = VNL_DriverControl::kEncoder;
constexpr std::uint32_t kFourWay = VNL_DriverControl::kFourWay;
constexpr std::uint32_t kShuttle = VNL_DriverControl::kShuttle;
constexpr std::uint32_t kJog = VNL_DriverControl::kJog;
constexpr std::uint32_t kFader = VNL_DriverControl::kFader;
constexpr std::uint32_t kMultiColorButton = VNL_DriverControl::kMultiColorButton;
constexpr std::uint32_t kLCDDisplay = VNL_DriverControl::kLCDDisplay;
constexpr std::uint32_t kTimecodeDisplay = VNL_DriverControl::kTimecodeDisplay;
constexpr std::uint32_t kLCDButtonDisplay = VNL_DriverControl::kLCDButtonDisplay;
constexpr std::uint32_t kTesselKyLCDDisplay = VNL_DriverControl::kTesselKyLCDDisplay;

constexpr bool kMIDI = true;
constexpr bool kNoMIDI = false;

// Writes one row's name piece by piece at compile time.
class RowName {
  public:
    // length_ starts at 0, so each RowName writes the row's name from its first character.
    constexpr explicit RowName(VNL_DriverControlInitData& row) : row_(row) {}
    constexpr RowName& operator<<(std::string_view text) {
        for (char c : text) {
            row_.name[length_++] = c;
        }
        // The name is terminated after every piece, so it stays a valid string after each <<.
        row_.name[length_] = '\0';
        return *this;
    }
    constexpr RowName& operator<<(std::uint32_t number) {
        char digits[10] = {};
        std::uint32_t count = 0;
        // do-while makes 0 come out as "0". Digits are collected lowest first and then copied out
        // in reverse: 12 gives '2', '1' and is written as "12". Ten slots hold any uint32_t.
        do {
            digits[count++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0) {
            row_.name[length_++] = digits[--count];
        }
        row_.name[length_] = '\0';
        return *this;
    }

  private:
    VNL_DriverControlInitData& row_;
    std::uint32_t length_ = 0;
};

// Sets the row's kind and MIDI flag, then returns a writer for chaining the name with <<.
constexpr RowName Row(GroupRows& group, std::uint32_t i, std::uint32_t kind, bool midi) {
    group[i].kind = kind;
    group[i].respondsToMIDI = midi ? 1 : 0;
    return RowName(group[i]);
}

// "<prefix>1" ... "<prefix><count>"
constexpr void Numbered(GroupRows& group, std::string_view prefix, std::uint32_t count,
                        std::uint32_t kind, bool midi) {
    for (std::uint32_t i = 0; i < count; ++i) {
        // Names count from 1: five "M" rows are named "M1" to "M5" at indexes 0 to 4.
        Row(group, i, kind, midi) << prefix << (i + 1);
    }
}

template <std::size_t N>
constexpr void Listed(GroupRows& group, const std::string_view (&names)[N], std::uint32_t kind,
                      bool midi) {
    // A name's position in the list is its row index.
    for (std::uint32_t i = 0; i < N; ++i) {
        Row(group, i, kind, midi) << names[i];
    }
}

constexpr std::array<GroupRows, Tessel_DriverLayer::kNumGroups> BuildControlTable() {
    // Value-initialised, so rows and groups that are not filled stay zeroed.
    std::array<GroupRows, Tessel_DriverLayer::kNumGroups> t{};
    auto g = [&t](ControlGroup group) -> GroupRows& { return t[Index(group)]; };
    Numbered(g(G::MKeys), "M", 5, kButton, kMIDI);
    Listed(g(G::Transport), {"Rewind", "Fast Forward", "Stop", "Play", "Record"}, kButton, kMIDI);
    // Jog and Shuttle follow the five transport buttons, at rows 5 and 6.
    Row(g(G::Transport), 5, kJog, kNoMIDI) << "Jog";
    Row(g(G::Transport), 6, kShuttle, kNoMIDI) << "Shuttle";
    Numbered(g(G::WKeys), "W", 7, kButton, kNoMIDI);
    Numbered(g(G::LeftEncoders), "Left Encoder ", 6, kEncoder, kNoMIDI);
    Numbered(g(G::RightEncoders), "Right Encoder ", 6, kEncoder, kNoMIDI);
    Numbered(g(G::FKeys), "F", 8, kButton, kMIDI);
    Numbered(g(G::LeftPage), "Left Page ", 8, kButton, kMIDI);
    Numbered(g(G::Bank), "Bank ", 4, kButton, kMIDI);
    Numbered(g(G::RightPage), "Right Page ", 8, kButton, kMIDI);
    Numbered(g(G::RKeys), "R", 3, kButton, kMIDI);
    Numbered(g(G::BKeys), "B", 3, kButton, kMIDI);
    Numbered(g(G::Trackballs), "Trackball ", 3, kFourWay, kMIDI);
    Numbered(g(G::TrackballRings), "Trackball Ring ", 3, kEncoder, kMIDI);
    Listed(g(G::Keypad),
           {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "+/-", "Enter", "Mode/Locate",
            "Set Locate", "Clear/Cancel", "Last"},
           kButton, kNoMIDI);
    Listed(g(G::Cursor), {"Up", "Right", "Down", "Left", "Center"}, kButton, kNoMIDI);
    Listed(g(G::Misc), {"Shift", "Assign/Utility"}, kButton, kMIDI);
    Numbered(g(G::Mutes), "Mute ", 32, kButton, kMIDI);
    Numbered(g(G::Solos), "Solo ", 32, kButton, kMIDI);
    Numbered(g(G::Aux), "Aux ", 32, kButton, kMIDI);
    Numbered(g(G::Select), "Select ", 32, kButton, kMIDI);
    Numbered(g(G::FaderTouch), "Fader Touch ", 32, kButton, kNoMIDI);
    Numbered(g(G::Faders), "Fader ", 32, kFader, kMIDI);
    Numbered(g(G::EncoderResets), "Encoder Reset ", 6, kButton, kNoMIDI);
    Numbered(g(G::KDWLCDButtons), "Select ", 16, kMultiColorButton, kMIDI);
    for (std::uint32_t bank = 1; bank <= kKyLCDButtonBanks; ++bank) {
        for (std::uint32_t button = 1; button <= kKyLCDButtonsPerBank; ++button) {
            // Rows are grouped by bank. With B buttons per bank, bank 2 button 3 is row B + 2,
            // named "TesselKy LCD Button 3 - Bank 2".
            Row(g(G::KyLCDButtons), (bank - 1) * kKyLCDButtonsPerBank + (button - 1),
                kMultiColorButton, kMIDI)
                << "TesselKy LCD Button " << button << " - Bank " << bank;
        }
    }
    Numbered(g(G::KyBankButtons), "TesselKy Bank ", 10, kButton, kMIDI);
    Numbered(g(G::KyFButtons), "TesselKy F", 8, kButton, kMIDI);
    constexpr std::string_view kActions[] = {"Left Arrow", "Right Arrow", "Clear", "Enter"};
    for (std::uint32_t bank = 1; bank <= kKyParameterBanks; ++bank) {
        for (std::uint32_t parameter = 1; parameter <= kKyParametersPerBank; ++parameter) {
            Row(g(G::KyParameterButtons), (bank - 1) * kKyParametersPerBank + (parameter - 1),
                kButton, kNoMIDI)
                << "TesselKy Parameter " << parameter << " (F" << bank << ")";
            for (std::uint32_t action = 0; action < kKyActionsPerParameter; ++action) {
                // The action rows for a parameter follow one another inside its bank's block. With
                // A actions per parameter, bank 1, parameter 2, action 3 is row A + 3, named
                // "TesselKy Enter  F1-P2".
                Row(g(G::KyActionButtons),
                    (bank - 1) * kKyActionsPerParameterBank +
                        (parameter - 1) * kKyActionsPerParameter + action,
                    kButton, kNoMIDI)
                    << "TesselKy " << kActions[action] << "  F" << bank << "-P" << parameter;
            }
        }
    }
    Numbered(g(G::KDW2Encoders), "KDW2 Encoder ", 32, kEncoder, kNoMIDI);
    Numbered(g(G::KDW2EncoderSwitches), "KDW2 Encoder Switch ", 32, kButton, kNoMIDI);
    return t;
}

constexpr std::array<GroupRows, Tessel_DriverLayer::kNumDisplayGroups> BuildDisplayTable() {
    std::array<GroupRows, Tessel_DriverLayer::kNumDisplayGroups> t{};
    auto g = [&t](DisplayGroup group) -> GroupRows& { return t[Index(group)]; };
    Listed(g(D::MainLCD),
           {"Right Display Line 1", "Right Display Line 2", "Left Display Line 1",
            "Left Display Line 2", "Center Display Line 1", "Center Display Line 2"},
           kLCDDisplay, kMIDI);
    Row(g(D::Timecode), 0, kTimecodeDisplay, kMIDI) << "Timecode Display";
    Numbered(g(D::KDWLCDButtons), "KDW Button Display ", 8, kLCDButtonDisplay, kMIDI);
    Listed(g(D::KyLines), {"TesselKy Line 1", "TesselKy Line 2"}, kTesselKyLCDDisplay, kMIDI);
    for (std::uint32_t bank = 1; bank <= kKyLCDButtonBanks; ++bank) {
        for (std::uint32_t display = 1; display <= kKyLCDButtonsPerBank; ++display) {
            Row(g(D::KyLCDButtons), (bank - 1) * kKyLCDButtonsPerBank + (display - 1),
                kLCDButtonDisplay, kMIDI)
                << "TesselKy Button Display " << display << " - Bank " << bank;
        }
    }
    return t;
}

// Channel-strip groups: only the eight channels in view are refreshed.
bool IsChannelStripGroup(ControlGroup group) {
    switch (group) {
        case G::Mutes:
        case G::Solos:
        case G::Aux:
        case G::Select:
        case G::FaderTouch:
        case G::Faders:
        case G::KDWLCDButtons:
        case G::KDW2Encoders:
        case G::KDW2EncoderSwitches:
            return true;
        default:
            return false;
    }
}

// A member of a button group: the decimal index of an LCD button.
std::optional<std::uint32_t> ButtonGroupMember(const vnl::plist::Value& value) {
    const std::string* text = value.string();
    if (!text) {
        return std::nullopt;
    }
    std::uint32_t member = 0;
    const char* end = text->data() + text->size();
    // from_chars rejects empty text, a sign, leading spaces and values too large for uint32_t.
    // next != end rejects trailing text such as "7 ". The last test keeps each member below
    // kMaxPerGroup.
    const auto [next, error] = std::from_chars(text->data(), end, member);
    if (error != std::errc() || next != end || member >= Tessel_DriverLayer::kMaxPerGroup) {
        return std::nullopt;
    }
    return member;
}

}  // namespace

// constinit requires both tables to be filled at compile time, so no run-time initialisation order
// applies to them.
constinit const std::array<GroupRows, Tessel_DriverLayer::kNumGroups>
    Tessel_DriverLayer::sTesselControlInitData = BuildControlTable();
constinit const std::array<GroupRows, Tessel_DriverLayer::kNumDisplayGroups>
    Tessel_DriverLayer::sTesselDisplayInitData = BuildDisplayTable();

Tessel_DriverLayer::Tessel_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                       std::uint32_t layerIndex)
    : VNL_DriverLayer(model, keyset, layerIndex) {
    // Controls are created before displays.
    CreateControls();
    CreateDisplays();
}

Tessel_DriverLayer::Tessel_DriverLayer(VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
                                       const vnl::plist::Dict& layerDictionary,
                                       std::uint32_t layerIndex)
    : VNL_DriverLayer(model, keyset, layerDictionary, layerIndex) {
    CreateControlsFromArchive(layerDictionary);
    CheckForMissingGroups();
    CreateDisplaysFromArchive(layerDictionary);
    CheckForMissingDisplayGroups();
    // The application sends button groups only when the user edits them, so
    // the stored ones are the only source after a restart.
    if (const auto* groups = layerDictionary.array(vnl::common::VNL_Key_TesselKyButtonGroups)) {
        UpdateTesselKyGroupsFromArchive(*groups);
    }
}

const VNL_DriverControlInitData* Tessel_DriverLayer::ControlInitDataForGroup(std::uint32_t group) {
    // A group number past the table gives nullptr; otherwise the result points to the group's
    // first row.
    return group < kNumGroups ? sTesselControlInitData[group].data() : nullptr;
}

const VNL_DriverControlInitData* Tessel_DriverLayer::DisplayInitDataForGroup(std::uint32_t group) {
    return group < kNumDisplayGroups ? sTesselDisplayInitData[group].data() : nullptr;
}

void Tessel_DriverLayer::ActivateControls(std::uint32_t group, std::uint32_t first,
                                          std::uint32_t count) {
    // Covers indexes first to first + count - 1, and skips missing controls and those that do not
    // respond to MIDI or are not displayable now.
    for (std::uint32_t i = first; i < first + count; ++i) {
        VNL_DriverControl* control = ControlAt(group, i);
        if (control && control->RespondsToMIDI() && control->IsCurrentlyDisplayable()) {
            control->Activate();
        }
    }
}

void Tessel_DriverLayer::UpdateControlsInGroup(std::uint32_t group) {
    const auto* keyset = dynamic_cast<const Tessel_DriverKeyset*>(keyset_);
    // Without a Tessel keyset, all three banks count as 0.
    const std::uint32_t bank = keyset ? keyset->TesselKyBank() : 0;
    const std::uint32_t parameterBank = keyset ? keyset->TesselKyParamBank() : 0;
    const std::uint32_t actionBank = keyset ? keyset->TesselKyActionBank() : 0;
    const auto which = static_cast<G>(group);
    if (IsChannelStripGroup(which)) {
        // Only the first kStripsPerUnit strips, starting at index 0, are activated.
        ActivateControls(group, 0, vnl::common::kStripsPerUnit);
    } else if (which == G::KyLCDButtons) {
        ActivateControls(group, bank * kKyLCDButtonsPerBank, kKyLCDButtonsPerBank);
    } else if (which == G::KyParameterButtons) {
        ActivateControls(group, parameterBank * kKyParametersPerBank, kKyParametersPerBank);
    } else if (which == G::KyActionButtons) {
        // The parameter bank picks a block of action rows, and the action bank picks one
        // parameter's actions inside it. Parameter bank 1 and action bank 2 start at
        // kKyActionsPerParameterBank + 2 * kKyActionsPerParameter.
        ActivateControls(
            group, parameterBank * kKyActionsPerParameterBank + actionBank * kKyActionsPerParameter,
            kKyActionsPerParameter);
    } else {
        ActivateControls(group, 0, ControlCountInGroup(group));
    }
}

void Tessel_DriverLayer::UpdateDisplaysInGroup(std::uint32_t group) {
    const auto* keyset = dynamic_cast<const Tessel_DriverKeyset*>(keyset_);
    std::uint32_t first = 0;
    std::uint32_t count = DisplayCountInGroup(group);
    // Only the LCD-button display group is limited to the current bank; every other display group
    // is refreshed in full.
    if (group == Index(D::KyLCDButtons)) {
        first = (keyset ? keyset->TesselKyBank() : 0) * kKyLCDButtonsPerBank;
        count = kKyLCDButtonsPerBank;
    }
    for (std::uint32_t i = first; i < first + count; ++i) {
        if (VNL_DriverDisplayControl* display = DisplayAt(group, i)) {
            display->Activate();
        }
    }
}

void Tessel_DriverLayer::DeleteAllTesselKyGroups() {
    buttonGroups_.clear();
    groupSelections_.clear();
}

void Tessel_DriverLayer::CreateTesselKyGroupsFromArchive(const vnl::plist::Array& array) {
    // Existing groups and selections are cleared first, so the array replaces them and all
    // selections start empty.
    DeleteAllTesselKyGroups();
    for (std::size_t g = 0; g < array.size(); ++g) {
        const vnl::plist::Dict* group = array[g].dict();
        // Group numbers are positions in buttonGroups_, so a skipped entry moves each later group
        // down by one.
        if (!group) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "Tessel_DriverLayer: button group %zu is not a dictionary; ignored", g);
            continue;
        }
        const vnl::plist::Array* stored = group->array(vnl::common::VNL_Key_Group_Members);
        std::vector<std::uint32_t> members;
        // A group without a members array has no members and is dropped below.
        for (std::size_t m = 0; stored && m < stored->size(); ++m) {
            if (const auto member = ButtonGroupMember((*stored)[m])) {
                members.push_back(*member);
            } else {
                VNL_LOG_LIMITED(LOG_ERR,
                                "Tessel_DriverLayer: button group %zu member %zu is not an LCD "
                                "button number; ignored",
                                g, m);
            }
        }
        // Groups with no valid member are not kept. buttonGroups_ and groupSelections_ always grow
        // together, so their indexes match.
        if (!members.empty()) {
            buttonGroups_.push_back(std::move(members));
            groupSelections_.push_back(kNoSelection);
        }
    }
}

void Tessel_DriverLayer::UpdateTesselKyGroupsFromArchive(const vnl::plist::Array& array) {
    CreateTesselKyGroupsFromArchive(array);
    std::array<bool, kMaxPerGroup> latched{};
    // Latch states are read before any group is reset. ButtonGroupMember keeps each member below
    // kMaxPerGroup, so latched[member] stays in range.
    for (std::uint32_t i = 0; i < kMaxPerGroup; ++i) {
        auto* button =
            dynamic_cast<VNL_Driver_MultiColorButtonControl*>(ControlAt(Index(G::KyLCDButtons), i));
        if (button) {
            latched[i] = button->IsLatched();
            button->SetButtonGroup(VNL_Driver_MultiColorButtonControl::kNoButtonGroup);
        }
    }
    for (std::size_t g = 0; g < buttonGroups_.size(); ++g) {
        for (std::uint32_t member : buttonGroups_[g]) {
            auto* button = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(
                ControlAt(Index(G::KyLCDButtons), member));
            if (button) {
                // A button listed in several groups ends up in the last one, because later groups
                // overwrite it; it then gets back its earlier latch state.
                button->SetButtonGroup(static_cast<std::int32_t>(g));
                button->SetLatched(latched[member]);
            }
        }
    }
}

void Tessel_DriverLayer::SetTesselKyGroupSelection(VNL_Driver_MultiColorButtonControl* button,
                                                   std::uint32_t group) {
    if (!button) {
        return;
    }
    // An unknown group is logged and changes nothing.
    if (group >= buttonGroups_.size()) {
        vnl::log::info(
            "Tessel_DriverLayer: LCD button %u names button group %u, which layer %u "
            "does not have",
            button->ControlIndex(), group, layerIndex_);
        return;
    }
    std::uint32_t& selection = groupSelections_[group];
    // The previous member is deselected only when it is a different button; selecting the same
    // button again leaves it alone.
    if (selection != kNoSelection && selection != button->ControlIndex()) {
        if (auto* previous = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(
                ControlAt(Index(G::KyLCDButtons), selection))) {
            previous->DeselectGroupMember();
        }
    }
    selection = button->ControlIndex();
}

void Tessel_DriverLayer::DebugDisplayGroupAssignments() {
    // Logs each group number followed by its member buttons, one per line.
    for (std::size_t g = 0; g < buttonGroups_.size(); ++g) {
        VNL_LOG_LIMITED(LOG_DEBUG, "group %zu", g);
        for (std::uint32_t member : buttonGroups_[g]) {
            VNL_LOG_LIMITED(LOG_DEBUG, "    %u", member);
        }
    }
}
