#pragma once
// A picture-button description from the application's information dictionary:
// the picture of each state ("ImageList"; for trackball rings one list per
// ring colour), the outline of each part ("PathList", entry 0 ignored) as
// drawing operations, and the button's tag ("ControlTag").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist/Value.h"

namespace vnl::surface {

struct OutlineOperation {
    enum class Kind { MoveTo, LineTo, Arc, ClockwiseArc, Oval, Unknown };
    Kind kind = Kind::Unknown;
    // MoveTo, LineTo: (x, y). Arc, ClockwiseArc: centre (x, y). Oval: origin (x, y).
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    float radius = 0;
    float startAngle = 0;  // degrees from +x towards +y
    float endAngle = 0;
};

using Outline = std::vector<OutlineOperation>;

struct PictureButtonDescription {
    std::vector<std::vector<std::string>> imageLists;  // one list, or one per ring colour
    std::vector<Outline> outlines;                     // index = part; 0 and gaps empty
    std::optional<std::int32_t> controlTag;

    // Images of the first (plain) list: the number of states.
    std::size_t imageCount() const { return imageLists.empty() ? 0 : imageLists.front().size(); }

    // The entry `key` of `info`; nullopt when it is missing or not a dictionary.
    // Malformed entries inside are skipped as the loading rules say.
    static std::optional<PictureButtonDescription> read(const plist::Dict& info,
                                                        std::string_view key);
    static OutlineOperation readOperation(const plist::Dict& operation);
};

}  // namespace vnl::surface
