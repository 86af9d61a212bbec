#pragma once
// One candidate window of an editing application, as a built-in procedure
// describes it and as it travels to the agent in 'VTWP'. The names are keys
// into the agent's language strings; the agent looks for a window whose
// title contains the (localised) name.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vnl::common {

struct VNL_Driver_TargetWindowInfo {
    // The capacities of the name fields: the wire format keeps them.
    static constexpr std::size_t kMaxNameLength = 255;
    static constexpr std::size_t kMaxUTF16Units = 1024;
    // Where the horizontal offset is measured from.
    static constexpr std::uint8_t kAnchorLeft = 4;
    static constexpr std::uint8_t kAnchorRight = 5;

    std::string name;
    std::u16string nameUTF16;
    std::string alternativeName;
    std::u16string alternativeNameUTF16;
    double x = 0;  // horizontal offset; carried to the agent only
    double y = 0;  // distance of the point of interest from the window's bottom edge
    std::uint8_t anchor = 0;
    bool flag = false;
    // When set the agent reports the window matching the alternative name.
    bool hasAlternative = false;

    // Whether both names fit their capacities (the only records that can
    // travel).
    bool FitsCapacities() const;

    bool operator==(const VNL_Driver_TargetWindowInfo&) const = default;
};

}  // namespace vnl::common
