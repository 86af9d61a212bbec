#pragma once
// A window layout as read from its property-list resource: the window, its
// background picture and its views in document order. Plain data; the reader
// fills it and expands repeated views, the validator checks it against the
// hardware layout, the builder turns it into widgets.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/surface/layout/LayoutGeometry.h"

namespace vnl::surface {

struct ViewSpec {
    std::string className;
    // Tag, or (Group << 8) | Control for buttons that carry one control.
    std::optional<std::int64_t> tag;
    bool writtenAsGroupAndControl = false;
    LayoutRect frame;
    LayoutGrid grid;
    std::vector<std::int64_t> cellTags;  // row-major, one per cell
    std::vector<std::string> titles;     // matrices: per cell; others: entry 0
    std::string image;
    std::string alternateImage;
    std::vector<std::pair<std::string, std::string>> cellImages;  // (image, alternate)
    bool transparent = false;
    std::string action;
    std::string outlet;
    std::string delegate;
    std::optional<std::int64_t> selectedCellTag;
    // Silkscreen printed on the unit's body: a caption above the view and a
    // legend under each cell (under the view for views without cells).
    std::string caption;
    std::vector<std::string> legends;
    std::vector<ViewSpec> views;  // a radio controller's buttons

    // Where it came from, for messages: 1-based position in the file's view
    // list (children count on after their parent) and the copy of a repeat.
    int documentNumber = 0;
    int copy = 0;

    std::int64_t tagOrZero() const { return tag.value_or(0); }
};

struct BackgroundSpec {
    std::string outlet;
    std::string image;
};

struct WindowLayout {
    std::string name;
    std::string windowClass;
    std::string title;  // what the desktop names the window by
    LayoutSize contentSize;
    std::optional<BackgroundSpec> background;
    std::vector<ViewSpec> views;
};

// "<file>: view 12 (TesselMatrix, tag 2)" — how every message names a view.
std::string describeView(const WindowLayout& layout, const ViewSpec& view);

}  // namespace vnl::surface
