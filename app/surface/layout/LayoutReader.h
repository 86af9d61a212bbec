#pragma once
// Reads a window layout from its property-list text (no Qt). Anything the
// builder could not honour is refused with the file and view named: unknown
// keys, malformed rectangles, grids and tag lists, cell lists that do not fit
// the grid, both Tag and Group/Control on one view.

#include <optional>
#include <string>
#include <string_view>

#include "app/surface/layout/WindowLayout.h"

namespace vnl::surface {

class LayoutReader {
  public:
    struct Result {
        std::optional<WindowLayout> layout;
        std::string error;
        bool ok() const { return layout.has_value(); }
    };

    // `name` is the layout's name ("TesselQV"), used in messages as "<name>.plist".
    static Result read(std::string_view name, std::string_view bytes);
};

}  // namespace vnl::surface
