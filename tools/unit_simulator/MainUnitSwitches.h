#pragma once
// The main unit's switches as a user names them: the label the configuration
// application shows for the control ("Shift", "Stop", "0"), the short name the
// simulator's command line has always taken ("misc1", "transport3", "key1"),
// and the messages the unit sends when the switch goes down and comes up.
//
// The messages are found by asking the driver's own decoder which messages of
// the main unit press and release each control, and the labels come from the
// application's layout tables, so neither can drift from what the suite reads
// and shows.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VNLCommon/ControlGroups.h"

namespace vnl::tools {

struct MainUnitSwitch {
    vnl::common::ControlGroup group;
    std::uint32_t control;
    std::string label;
    // Empty for the switches that had no short name.
    std::string shortName;
    std::vector<std::uint8_t> press;
    std::vector<std::uint8_t> release;
};

class MainUnitSwitches {
  public:
    MainUnitSwitches();

    // In the application's group order, each group in index order.
    const std::vector<MainUnitSwitch>& all() const { return switches_; }

    // The switch with this label or short name, in any case.
    std::optional<MainUnitSwitch> find(std::string_view name) const;

    // The names for a user, a line per group: its labels and, in brackets,
    // their short names where they are not the labels in other letters ("F1 to
    // F8", "Shift, Assign/Utility (misc1, misc2)").
    std::vector<std::string> listing() const;

  private:
    std::vector<MainUnitSwitch> switches_;
};

}  // namespace vnl::tools
