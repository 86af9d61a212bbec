/*
 * Checks a parsed window layout by building a one-shot Check object for each validate call and
 * walking the window, its background and then every view, recursing into children. Each view is
 * looked up in the view-class table, and its class decides which geometry, picture and address
 * checks apply. On-screen group/item numbers are turned into data addresses through the server.
 * Each data address is recorded in controls_ or displays_ with the text describing the first view
 * that claimed it, so any later claim is reported. Problems build up as strings that run moves
 * out, so a Check serves one run only.
 */
#include "app/surface/layout/LayoutValidator.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "app/surface/layout/PictureButtonDescription.h"
#include "app/surface/layout/ViewClass.h"

namespace vnl::surface {

namespace {

using app::DataAddress;
using Index = app::VNL_Constant_Server::Index;

// A single button's Tag packs the on-screen group above the low 8 bits and the item in them: tag
// 0x0305 splits into group 3, control 5.
constexpr int kControlBits = 8;
constexpr Index kControlMask = 0xFF;
// Appended to a picture name to find its dark-finish variant: when the class follows the finish,
// "Key" must resolve and so must "Key_Slt".
constexpr std::string_view kDarkSuffix = "_Slt";

class Check {
  public:
    // Keeps references to everything passed in, so the layout, server, dictionary and resolver
    // must outlive the Check.
    Check(const WindowLayout& layout, const app::VNL_Constant_Server& server,
          const plist::Dict& info, const LayoutValidator::ImageResolver& imageExists)
        : layout_(layout), server_(server), info_(info), imageExists_(imageExists) {}

    std::vector<std::string> run();

  private:
    // Every message starts with describeView's text, so each report names the file and the view.
    void problem(const ViewSpec& view, const std::string& reason) {
        problems_.push_back(describeView(layout_, view) + ": " + reason);
    }
    void checkView(const ViewSpec& view, bool insideController);
    void checkGeometry(const ViewSpec& view, const ViewClass& kind);
    void checkImages(const ViewSpec& view, const ViewClass& kind);
    void checkImage(const ViewSpec& view, const std::string& name, bool bothFinishes);
    void checkAddresses(const ViewSpec& view, const ViewClass& kind);
    void checkPictureButton(const ViewSpec& view, const ViewClass& kind);
    void checkDisplayView(const ViewSpec& view, const ViewClass& kind);
    void claimControl(const ViewSpec& view, Index group, Index control);
    void claimDisplay(const ViewSpec& view, Index group, Index display);
    void claimMapped(const ViewSpec& view, std::optional<DataAddress> address, Index group,
                     Index item, bool display);
    void claim(std::map<std::pair<Index, Index>, std::string>& claims, const ViewSpec& view,
               DataAddress address, std::string_view what);

    const WindowLayout& layout_;
    const app::VNL_Constant_Server& server_;
    const plist::Dict& info_;
    const LayoutValidator::ImageResolver& imageExists_;
    std::vector<std::string> problems_;
    // Key is a (group, index) data address; value is the description of the view that claimed it
    // first.
    std::map<std::pair<Index, Index>, std::string> controls_;
    std::map<std::pair<Index, Index>, std::string> displays_;
    // Holds the background's outlet and every view outlet seen so far, across all nesting levels.
    std::set<std::string> outlets_;
};

// The background outlet goes in before any view is walked, so a view reusing it is reported as the
// duplicate. After the move, problems_ is no longer in a usable state, so run must not be called
// twice.
std::vector<std::string> Check::run() {
    // Any other window class is reported, but checking goes on so one run lists every problem.
    if (layout_.windowClass != "VNLWindow" && layout_.windowClass != "ExpanderWindow") {
        problems_.push_back(layout_.name + ".plist: unknown window class \"" + layout_.windowClass +
                            "\"");
    }
    if (layout_.background) {
        if (!layout_.background->image.empty() && !imageExists_(layout_.background->image)) {
            problems_.push_back(layout_.name + ".plist: background image \"" +
                                layout_.background->image + "\" does not resolve");
        }
        if (!layout_.background->outlet.empty()) {
            outlets_.insert(layout_.background->outlet);
        }
    }
    for (const ViewSpec& view : layout_.views) {
        checkView(view, false);
    }
    return std::move(problems_);
}

// An unknown class returns before the recursion, so its children go unchecked. Every child is
// visited with insideController true, whatever kind of view its parent is.
void Check::checkView(const ViewSpec& view, bool insideController) {
    const ViewClass* kind = findViewClass(view.className);
    if (!kind) {
        problem(view, "unknown class");
        return;
    }
    if (insideController && kind->widget != KitWidget::ImageStateButton &&
        kind->widget != KitWidget::GroupSelectorButton) {
        problem(view, "a radio controller holds buttons only");
    }
    // insert().second is false when the name is already present, so the second and later users of
    // an outlet are reported, never the first.
    if (!view.outlet.empty() && !outlets_.insert(view.outlet).second) {
        problem(view, "outlet \"" + view.outlet + "\" is used twice");
    }
    if (!view.delegate.empty() && view.delegate != "owner") {
        problem(view, "Delegate must be \"owner\"");
    }
    if (!view.views.empty() && kind->role != ViewRole::RadioController) {
        problem(view, "only a radio controller holds Views");
    }
    checkGeometry(view, *kind);
    checkImages(view, *kind);
    checkAddresses(view, *kind);
    for (const ViewSpec& child : view.views) {
        checkView(child, true);
    }
}

// Radio controllers skip every geometry check, including the cell and selected-tag checks.
void Check::checkGeometry(const ViewSpec& view, const ViewClass& kind) {
    if (kind.role == ViewRole::RadioController) {
        return;
    }
    const LayoutRect window{{0, 0}, layout_.contentSize};
    // A zero width or height is reported as a missing frame instead of a containment failure.
    // Otherwise the frame must lie inside a rectangle at the origin with the window's content
    // size.
    if (view.frame.size.width == 0 || view.frame.size.height == 0) {
        problem(view, "has no Frame");
    } else if (!window.contains(view.frame)) {
        problem(view, "lies outside the window");
    }
    // Example: a 160x40 frame in a 3-column, 2-row grid gives 160 % 3 = 1, so it is reported. A
    // zero-size frame gives remainders of 0 and adds no second report.
    if (view.frame.size.width % view.grid.columns != 0 ||
        view.frame.size.height % view.grid.rows != 0) {
        problem(view, "frame does not divide into whole cells");
    }
    // The selected tag must equal one of the cell tags. The loop scans them all and has no early
    // exit.
    if (view.selectedCellTag) {
        bool found = false;
        for (std::int64_t tag : view.cellTags) {
            found = found || tag == *view.selectedCellTag;
        }
        if (!found) {
            problem(view, "SelectedCellTag names no cell");
        }
    }
}

// An empty name means no picture and is not an error. The dark variant is tried only when the
// plain name resolves, so a missing picture gives one message, not two.
void Check::checkImage(const ViewSpec& view, const std::string& name, bool bothFinishes) {
    if (name.empty()) {
        return;
    }
    if (!imageExists_(name)) {
        problem(view, "image \"" + name + "\" does not resolve");
    } else if (bothFinishes && !imageExists_(name + std::string(kDarkSuffix))) {
        problem(view, "image \"" + name + "\" has no dark finish");
    }
}

// The view's image and alternate are checked, and so is each cell's pair, all under the class's
// finish rule.
void Check::checkImages(const ViewSpec& view, const ViewClass& kind) {
    checkImage(view, view.image, kind.finishPictures);
    checkImage(view, view.alternateImage, kind.finishPictures);
    for (const auto& [image, alternate] : view.cellImages) {
        checkImage(view, image, kind.finishPictures);
        checkImage(view, alternate, kind.finishPictures);
    }
}

// Matrix and button roles need a tag. A matrix uses it whole as the on-screen group and each cell
// tag as the item. A button splits it into group and item.
void Check::checkAddresses(const ViewSpec& view, const ViewClass& kind) {
    const bool needsTag =
        kind.role == ViewRole::ControlMatrix || kind.role == ViewRole::DisplayMatrix ||
        kind.role == ViewRole::ControlButton || kind.role == ViewRole::DisplayButton;
    // Returning here keeps the switch from dereferencing an empty tag.
    if (needsTag && !view.tag) {
        problem(view, "has no Tag or Group/Control");
        return;
    }
    switch (kind.role) {
        case ViewRole::ControlMatrix:
            // Each cell tag is claimed. Cells tagged 0..7 in a matrix tagged 12 claim on-screen
            // 12/0 to 12/7, each mapped through the server.
            for (std::int64_t cell : view.cellTags) {
                claimControl(view, *view.tag, cell);
            }
            break;
        case ViewRole::DisplayMatrix:
            for (std::int64_t cell : view.cellTags) {
                claimDisplay(view, *view.tag, cell);
            }
            break;
        case ViewRole::ControlButton:
            claimControl(view, *view.tag >> kControlBits, *view.tag & kControlMask);
            break;
        case ViewRole::DisplayButton:
            claimDisplay(view, *view.tag >> kControlBits, *view.tag & kControlMask);
            break;
        case ViewRole::PictureButton:
            checkPictureButton(view, kind);
            break;
        case ViewRole::DisplayView:
            checkDisplayView(view, kind);
            break;
        case ViewRole::Selector:
        case ViewRole::RadioController:
        case ViewRole::Plain:
            break;
    }
}

// The on-screen group comes from the trackball number when the class has one (number >= 0). In
// that case ControlTag is ignored, even when present.
void Check::checkPictureButton(const ViewSpec& view, const ViewClass& kind) {
    const auto description = PictureButtonDescription::read(info_, kind.infoKey);
    if (!description) {
        problem(view, "no picture-button description \"" + std::string(kind.infoKey) + "\"");
        return;
    }
    std::optional<Index> group;
    if (kind.trackballNumber >= 0) {
        group = server_.onscreenTrackballGroupIDForTrackball(kind.trackballNumber);
    } else if (description->controlTag) {
        group = *description->controlTag;
    }
    if (!group) {
        problem(view, "its description gives no on-screen group");
        return;
    }
    // Parts count from 1 and part 0 is never claimed. A first list of 4 images claims parts 1, 2
    // and 3 of the group.
    for (std::size_t part = 1; part < description->imageCount(); ++part) {
        claimControl(view, *group, static_cast<Index>(part));
    }
    for (const auto& list : description->imageLists) {
        for (const std::string& name : list) {
            // A class with colour lists skips the dark-finish lookup even when finishPictures is
            // set, as the five-list rings have it.
            checkImage(view, name, kind.finishPictures && kind.colourLists == 0);
        }
    }
}

// By default the address is group 0 with the view's tag, or zero when it has none. LCD-line and
// timecode classes replace it with server-given addresses, and timecode always uses display 0.
// Unlike claimDisplay, no on-screen mapping is applied; the index is range-checked against the
// group's display count before it is claimed.
void Check::checkDisplayView(const ViewSpec& view, const ViewClass& kind) {
    DataAddress address{0, view.tagOrZero()};
    switch (kind.displaySource) {
        case DisplaySource::LcdLine:
            address = {server_.lcdDisplayGroupID(),
                       server_.idForLCDDisplay(kind.lcdDisplay, kind.lcdLine)};
            break;
        case DisplaySource::Timecode:
            address = {server_.tcDisplayGroupID(), server_.idForTimecodeDisplay(0)};
            break;
        case DisplaySource::ByTag:
            break;
    }
    if (address.index < 0 || address.index >= server_.numberOfDisplaysInGroup(address.group)) {
        problem(view, "data display " + std::to_string(address.group) + "/" +
                          std::to_string(address.index) + " does not exist");
        return;
    }
    claim(displays_, view, address, "display");
}

void Check::claimDisplay(const ViewSpec& view, Index group, Index display) {
    claimMapped(view, server_.onscreenDisplayGroupToDataDisplayGroup(group, display), group,
                display, true);
}

void Check::claimControl(const ViewSpec& view, Index group, Index control) {
    claimMapped(view, server_.onscreenGroupToDataGroup(group, control), group, control, false);
}

// A failed mapping is reported with the on-screen numbers, because no data address exists to show.
// Controls and displays are claimed in separate maps, so the same group/index may be both a
// control and a display.
void Check::claimMapped(const ViewSpec& view, std::optional<DataAddress> address, Index group,
                        Index item, bool display) {
    const std::string what = display ? "display" : "control";
    if (!address) {
        problem(view, "on-screen " + what + " " + std::to_string(group) + "/" +
                          std::to_string(item) + " has no data address");
        return;
    }
    claim(display ? displays_ : controls_, view, *address, what);
}

// emplace keeps the first owner. A later claim from a different view names that owner. A repeat
// claim by the same view, such as a duplicated cell tag, is reported as "twice". Views are told
// apart by their describeView text.
void Check::claim(std::map<std::pair<Index, Index>, std::string>& claims, const ViewSpec& view,
                  DataAddress address, std::string_view what) {
    const std::string owner = describeView(layout_, view);
    const auto [at, inserted] = claims.emplace(std::pair{address.group, address.index}, owner);
    if (!inserted && at->second != owner) {
        problem(view, "claims data " + std::string(what) + " " + std::to_string(address.group) +
                          "/" + std::to_string(address.index) + ", already shown by " + at->second);
    } else if (!inserted) {
        problem(view, "shows data " + std::string(what) + " " + std::to_string(address.group) +
                          "/" + std::to_string(address.index) + " twice");
    }
}

}  // namespace

// The resolver is moved in and kept. The server and dictionary are held by reference and must
// outlive the validator.
LayoutValidator::LayoutValidator(const app::VNL_Constant_Server& server, const plist::Dict& info,
                                 ImageResolver imageExists)
    : server_(server), info_(info), imageExists_(std::move(imageExists)) {}

// A fresh Check on each call means validate stays const, and repeated calls share no claims or
// outlets.
std::vector<std::string> LayoutValidator::validate(const WindowLayout& layout) const {
    return Check(layout, server_, info_, imageExists_).run();
}

}  // namespace vnl::surface
