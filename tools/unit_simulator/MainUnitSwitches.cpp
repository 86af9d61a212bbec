/*
 * Builds the list of main-unit switches from two sources. Every three-byte control change is run
 * through the driver's decoder to find a press and a release message per group and control. Each
 * Button entry of the application's control tables that has both becomes a switch, with its label
 * and short name. find matches either name case-insensitively. listing groups the switches for
 * display and relies on the constructor having added them group by group.
 */
#include "tools/unit_simulator/MainUnitSwitches.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <utility>

#include "VNL_MIDI_Drivers/core/driver/input/UnitInputDecoding.h"
#include "app/model/TesselLayoutTables.h"
#include "app/model/VNLControl.h"

namespace vnl::tools {
namespace {

using vnl::common::ControlGroup;

// The main unit reports its switches as control changes.
constexpr std::uint8_t kFirstControlChange = 0xB0;
constexpr std::uint8_t kLastControlChange = 0xBF;
// Controller numbers and values are both data bytes, so each ranges over 0 to 127.
constexpr std::uint32_t kDataValues = 0x80;
constexpr std::int32_t kPressed = 1;
constexpr std::int32_t kReleased = 0;

// The command line's first names: a prefix per group and the control's number
// counted from 1.
struct ShortPrefix {
    ControlGroup group;
    const char* prefix;
};
// Groups not in this table get an empty short name.
constexpr std::array<ShortPrefix, 9> kShortPrefixes{{
    {ControlGroup::FKeys, "f"},
    {ControlGroup::WKeys, "w"},
    {ControlGroup::MKeys, "m"},
    {ControlGroup::Bank, "bank"},
    {ControlGroup::RightPage, "page"},
    {ControlGroup::Keypad, "key"},
    {ControlGroup::Transport, "transport"},
    {ControlGroup::Cursor, "cursor"},
    {ControlGroup::Misc, "misc"},
}};

std::string shortName(ControlGroup group, std::uint32_t control) {
    for (const ShortPrefix& entry : kShortPrefixes) {
        if (entry.group == group) {
            // The control index counts from 0 and the name from 1, so control 0 of the Transport
            // group becomes transport1.
            return entry.prefix + std::to_string(control + 1);
        }
    }
    return {};
}

struct SwitchMessages {
    std::vector<std::uint8_t> press;
    std::vector<std::uint8_t> release;
};
using ControlAddress = std::pair<std::uint32_t, std::uint32_t>;

// For every control of the main unit that some message sets to pressed or
// released, the first such message in byte order.
std::map<ControlAddress, SwitchMessages> decodedSwitchMessages() {
    std::map<ControlAddress, SwitchMessages> found;
    // Tries all 16 × 128 × 128 = 262,144 messages in increasing byte order, so the message kept
    // for a control is the lowest one that decodes to that state.
    for (std::uint32_t status = kFirstControlChange; status <= kLastControlChange; ++status) {
        for (std::uint32_t controller = 0; controller < kDataValues; ++controller) {
            for (std::uint32_t value = 0; value < kDataValues; ++value) {
                const std::array<std::uint8_t, 3> message{static_cast<std::uint8_t>(status),
                                                          static_cast<std::uint8_t>(controller),
                                                          static_cast<std::uint8_t>(value)};
                const auto event = DecodeUnitInput(StandaloneMode::None, message.data(),
                                                   static_cast<std::uint32_t>(message.size()),
                                                   TesselKyBanks{});
                // Only decoded events that carry a control on its first axis count. Values other
                // than pressed or released are ignored below.
                if (!event || !event->CarriesControl() || event->axis != ControlAxis::First) {
                    continue;
                }
                SwitchMessages& messages =
                    found[{vnl::common::Index(event->group), event->control}];
                if (event->value == kPressed && messages.press.empty()) {
                    messages.press.assign(message.begin(), message.end());
                } else if (event->value == kReleased && messages.release.empty()) {
                    messages.release.assign(message.begin(), message.end());
                }
            }
        }
    }
    return found;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// "F1 to F8" for a run of three or more names that count up from 1 behind
// one prefix; the names one by one otherwise.
std::string namesOf(const std::vector<std::string>& names) {
    constexpr std::size_t kShortestRun = 3;
    // Fewer than three names, including none at all, are simply joined with commas.
    bool run = names.size() >= kShortestRun;
    std::string prefix;
    for (std::size_t i = 0; i < names.size() && run; ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string& name = names[i];
        // For F1, F2, F3, each name must end in its position number with a non-digit just before
        // it. The text before the number must equal the previous name's, giving "F1 to F3". F11 in
        // first place fails because a digit precedes the final 1.
        run = name.size() > number.size() &&
              name.compare(name.size() - number.size(), number.size(), number) == 0 &&
              !std::isdigit(static_cast<unsigned char>(name[name.size() - number.size() - 1]));
        const std::string before = run ? name.substr(0, name.size() - number.size()) : "";
        run = run && (i == 0 || before == prefix);
        prefix = before;
    }
    if (run) {
        return names.front() + " to " + names.back();
    }
    std::string joined;
    for (const std::string& name : names) {
        joined += (joined.empty() ? "" : ", ") + name;
    }
    return joined;
}

}  // namespace

MainUnitSwitches::MainUnitSwitches() {
    const auto messages = decodedSwitchMessages();
    for (std::uint32_t group = 0; group < vnl::common::kControlGroupCount; ++group) {
        const auto table = vnl::app::tessel::controlTable(group);
        for (std::uint32_t control = 0; control < table.size(); ++control) {
            const auto found = messages.find({group, control});
            // Controls that are not buttons, or that lack a decoded press or release message, are
            // left out.
            if (table[control].type != vnl::app::ControlType::Button || found == messages.end() ||
                found->second.press.empty() || found->second.release.empty()) {
                continue;
            }
            const auto named = static_cast<ControlGroup>(group);
            switches_.push_back({named, control, table[control].name, shortName(named, control),
                                 found->second.press, found->second.release});
        }
    }
}

std::optional<MainUnitSwitch> MainUnitSwitches::find(std::string_view name) const {
    for (const MainUnitSwitch& entry : switches_) {
        // The label is tried before the short name, and the first switch in list order that
        // matches wins.
        if (sameIgnoringCase(entry.label, name) ||
            (!entry.shortName.empty() && sameIgnoringCase(entry.shortName, name))) {
            return entry;
        }
    }
    return std::nullopt;
}

std::vector<std::string> MainUnitSwitches::listing() const {
    std::vector<std::string> lines;
    for (auto first = switches_.begin(); first != switches_.end();) {
        // Each pass takes the run of consecutive switches that share the first one's group.
        const auto end = std::find_if(first, switches_.end(), [&](const MainUnitSwitch& entry) {
            return entry.group != first->group;
        });
        std::vector<std::string> labels;
        std::vector<std::string> shortNames;
        for (auto entry = first; entry != end; ++entry) {
            labels.push_back(entry->label);
            // "m5" for "M5" says nothing new.
            if (!entry->shortName.empty() && !sameIgnoringCase(entry->shortName, entry->label)) {
                shortNames.push_back(entry->shortName);
            }
        }
        std::string line = namesOf(labels);
        if (!shortNames.empty()) {
            // Short names are bracketed after the labels only when at least one differs from its
            // label by more than case.
            line += " (" + namesOf(shortNames) + ")";
        }
        lines.push_back(line);
        first = end;
    }
    return lines;
}

}  // namespace vnl::tools
