/*
 * Turns an XML property list into a WindowLayout. read parses the bytes with a size cap, requires
 * a dictionary root and hands it to a Reader, which checks the window keys and then walks the
 * Views arrays depth-first. readViews numbers each entry, readView checks and fills one ViewSpec
 * and recurses into its own Views, and expand writes out the repeated copies. Every step stores a
 * message in error_ on the first problem and returns false, and each caller passes that false
 * straight up, so the first error found is the one reported and no layout is returned.
 */
#include "app/surface/layout/LayoutReader.h"

#include <array>
#include <functional>

#include "platform/plist/Xml.h"

namespace vnl::surface {

namespace {

using plist::Array;
using plist::Dict;
using plist::Value;

// Bounds that keep a broken or hostile layout from asking for huge widgets.
constexpr int kMaxCells = 1024;
constexpr int kMaxRepeat = 256;
constexpr std::size_t kMaxViews = 4096;
constexpr std::int64_t kMaxControl = 0xFF;
// A Group/Control address packs the control into the low eight bits of the tag.
constexpr int kControlBits = 8;
constexpr std::size_t kMaxLayoutBytes = 1024 * 1024;

// Every key a view dictionary may hold; any other key is refused.
constexpr auto kViewKeys = std::to_array<std::string_view>(
    {"Class",  "Tag",      "Group",  "Control",         "Frame",      "Grid",        "CellTags",
     "Titles", "Title",    "Image",  "AlternateImage",  "CellImages", "Transparent", "Action",
     "Outlet", "Delegate", "Repeat", "SelectedCellTag", "Caption",    "Legends",     "Views"});
constexpr auto kWindowKeys =
    std::to_array<std::string_view>({"WindowClass", "Title", "ContentSize", "Background", "Views"});
constexpr auto kBackgroundKeys = std::to_array<std::string_view>({"Outlet", "Image"});

template <std::size_t N>
std::optional<std::string> unknownKey(const Dict& dict,
                                      const std::array<std::string_view, N>& known) {
    // Returns the first key, in the dictionary's own order, that is not in the list.
    for (const auto& [key, value] : dict) {
        bool found = false;
        for (std::string_view k : known) {
            found = found || k == key;
        }
        if (!found) {
            return key;
        }
    }
    return std::nullopt;
}

class Reader {
  public:
    explicit Reader(WindowLayout& layout) : layout_(layout) {}

    bool readWindow(const Dict& root);
    const std::string& error() const { return error_; }

  private:
    // Every failure path goes through here, so error_ holds the message and false tells the caller
    // to stop reading.
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    bool failView(const ViewSpec& view, const std::string& reason) {
        return fail(describeView(layout_, view) + ": " + reason);
    }
    bool failWindow(const std::string& reason) { return fail(layout_.name + ".plist: " + reason); }

    bool readViews(const Array& list, std::vector<ViewSpec>& out);
    bool readView(const Dict& dict, ViewSpec& view, std::optional<LayoutRepeat>& repeat,
                  std::vector<ViewSpec>& children);
    bool readString(const Dict& dict, std::string_view key, std::string& out, ViewSpec& view);
    bool readTag(const Dict& dict, ViewSpec& view);
    bool readCells(const Dict& dict, ViewSpec& view);
    bool expand(ViewSpec view, const std::optional<LayoutRepeat>& repeat,
                std::vector<ViewSpec>& out);

    WindowLayout& layout_;
    std::string error_;
    // Counts views in document order across all levels. A parent takes its number before its
    // children do, because readViews assigns it before readView recurses.
    int nextNumber_ = 1;
};

bool Reader::readWindow(const Dict& root) {
    if (auto key = unknownKey(root, kWindowKeys)) {
        return failWindow("unknown key \"" + *key + "\"");
    }
    const std::string* windowClass = root.string("WindowClass");
    if (!windowClass) {
        return failWindow("WindowClass is missing or not a string");
    }
    layout_.windowClass = *windowClass;
    if (const Value* title = root.find("Title")) {
        if (!title->string()) {
            return failWindow("Title is not a string");
        }
        layout_.title = *title->string();
    }
    const std::string* size = root.string("ContentSize");
    // A missing ContentSize and a malformed one produce the same message.
    const auto contentSize = size ? parseLayoutSize(*size) : std::nullopt;
    if (!contentSize) {
        return failWindow("ContentSize is missing or not \"{w, h}\"");
    }
    layout_.contentSize = *contentSize;
    if (const Value* background = root.find("Background")) {
        const Dict* dict = background->dict();
        if (!dict) {
            return failWindow("Background is not a dictionary");
        }
        if (auto key = unknownKey(*dict, kBackgroundKeys)) {
            return failWindow("Background: unknown key \"" + *key + "\"");
        }
        BackgroundSpec spec;
        const std::string* outlet = dict->string("Outlet");
        const std::string* image = dict->string("Image");
        if (!image) {
            return failWindow("Background has no Image");
        }
        // Outlet may be left out; it is then empty, while Image is required.
        spec.outlet = outlet ? *outlet : std::string();
        spec.image = *image;
        layout_.background = std::move(spec);
    }
    const Array* views = root.array("Views");
    if (!views) {
        return failWindow("Views is missing or not an array");
    }
    // Views is required at the top level; an empty array gives a layout with no views.
    return readViews(*views, layout_.views);
}

bool Reader::readViews(const Array& list, std::vector<ViewSpec>& out) {
    for (const Value& entry : list) {
        ViewSpec view;
        // Numbered before any check, so even an entry that is not a dictionary is named in its
        // error.
        view.documentNumber = nextNumber_++;
        const Dict* dict = entry.dict();
        if (!dict) {
            return failView(view, "not a dictionary");
        }
        std::optional<LayoutRepeat> repeat;
        std::vector<ViewSpec> children;
        if (!readView(*dict, view, repeat, children)) {
            return false;
        }
        // Children are attached before expansion, so every repeated copy carries them unchanged.
        view.views = std::move(children);
        if (!expand(std::move(view), repeat, out)) {
            return false;
        }
        // Counted after expansion and on this list only, so repeated copies count toward the
        // bound.
        if (out.size() > kMaxViews) {
            return failWindow("more than " + std::to_string(kMaxViews) + " views");
        }
    }
    return true;
}

bool Reader::readString(const Dict& dict, std::string_view key, std::string& out, ViewSpec& view) {
    const Value* value = dict.find(key);
    if (!value) {
        // An absent key is not an error and leaves out unchanged.
        return true;
    }
    if (!value->string()) {
        return failView(view, std::string(key) + " is not a string");
    }
    out = *value->string();
    return true;
}

bool Reader::readTag(const Dict& dict, ViewSpec& view) {
    const bool hasTag = dict.contains("Tag");
    const bool hasAddress = dict.contains("Group") || dict.contains("Control");
    // A tag is given one way or the other, never both.
    if (hasTag && hasAddress) {
        return failView(view, "both Tag and Group/Control");
    }
    if (hasTag) {
        const auto tag = dict.int64("Tag");
        if (!tag) {
            return failView(view, "Tag is not an integer");
        }
        view.tag = *tag;
    }
    if (hasAddress) {
        const auto group = dict.int64("Group");
        const auto control = dict.int64("Control");
        if (!group || !control || *group < 0 || *control < 0 || *control > kMaxControl) {
            return failView(view, "Group and Control must both be given, Control 0 to 255");
        }
        // Group 2 and Control 5 give (2 << 8) | 5 = 517.
        view.tag = (*group << kControlBits) | *control;
        // Remembered so that expand can check that repeats keep the control within 255.
        view.writtenAsGroupAndControl = true;
    }
    return true;
}

bool Reader::readCells(const Dict& dict, ViewSpec& view) {
    if (const std::string* grid = dict.string("Grid")) {
        const auto parsed = parseLayoutGrid(*grid);
        // The form is checked first and the cell bound second: {32, 33} parses, but its 1056 cells
        // are refused.
        if (!parsed || parsed->cellCount() > kMaxCells) {
            return failView(view, "Grid is not \"{rows, columns}\" of at most " +
                                      std::to_string(kMaxCells) + " cells");
        }
        view.grid = *parsed;
    } else if (dict.contains("Grid")) {
        return failView(view, "Grid is not a string");
    }
    // Without a Grid key, this is the grid the ViewSpec already holds.
    const std::size_t cells = static_cast<std::size_t>(view.grid.cellCount());
    if (const Value* tags = dict.find("CellTags")) {
        const auto parsed = tags->string() ? parseLayoutTagList(*tags->string()) : std::nullopt;
        if (!parsed || parsed->size() != cells) {
            return failView(view, "CellTags must list " + std::to_string(cells) + " integers");
        }
        view.cellTags = *parsed;
    } else {
        // Default tags number the cells from 0, so a {2, 3} grid gets 0 to 5.
        for (std::size_t i = 0; i < cells; ++i) {
            view.cellTags.push_back(static_cast<std::int64_t>(i));
        }
    }
    if (const Value* titles = dict.find("Titles")) {
        const Array* list = titles->array();
        // Titles may be shorter than the cell count, but not longer.
        if (!list || list->size() > cells) {
            return failView(view, "Titles must be an array of at most one title per cell");
        }
        for (const Value& title : *list) {
            if (!title.string()) {
                return failView(view, "Titles holds a value that is not a string");
            }
            view.titles.push_back(*title.string());
        }
    }
    if (const Value* legends = dict.find("Legends")) {
        const Array* list = legends->array();
        if (!list || list->size() > cells) {
            return failView(view, "Legends must be an array of at most one legend per cell");
        }
        for (const Value& legend : *list) {
            if (!legend.string()) {
                return failView(view, "Legends holds a value that is not a string");
            }
            view.legends.push_back(*legend.string());
        }
    }
    if (const Value* images = dict.find("CellImages")) {
        const Array* list = images->array();
        // Unlike titles and legends, cell images must cover every cell.
        if (!list || list->size() != cells) {
            return failView(view, "CellImages must give one \"image alternate\" per cell");
        }
        for (const Value& pair : *list) {
            const std::string* text = pair.string();
            const std::size_t space = text ? text->find(' ') : std::string::npos;
            // Exactly one space with text on both sides: "on off" passes, while " on", "on ", "a
            // b" and "a b c" fail.
            if (space == std::string::npos || space == 0 || space + 1 >= text->size() ||
                text->find(' ', space + 1) != std::string::npos) {
                return failView(view, "CellImages entries must be \"image alternate\"");
            }
            view.cellImages.emplace_back(text->substr(0, space), text->substr(space + 1));
        }
    }
    return true;
}

bool Reader::readView(const Dict& dict, ViewSpec& view, std::optional<LayoutRepeat>& repeat,
                      std::vector<ViewSpec>& children) {
    const std::string* className = dict.string("Class");
    if (!className) {
        return failView(view, "Class is missing or not a string");
    }
    view.className = *className;
    // Tag conflicts are checked before unknown keys, so a view with both problems reports the tag
    // conflict.
    if (!readTag(dict, view)) {
        return false;
    }
    if (auto key = unknownKey(dict, kViewKeys)) {
        return failView(view, "unknown key \"" + *key + "\"");
    }
    if (const Value* frame = dict.find("Frame")) {
        const auto parsed = frame->string() ? parseLayoutRect(*frame->string()) : std::nullopt;
        if (!parsed) {
            return failView(view, "Frame is not \"{{x, y}, {w, h}}\"");
        }
        view.frame = *parsed;
    }
    if (!readCells(dict, view)) {
        return false;
    }
    if (const Value* title = dict.find("Title")) {
        // readCells has already filled titles from Titles, which is how a Title given together
        // with Titles is caught; an empty Titles array lets Title through.
        if (!title->string() || !view.titles.empty()) {
            return failView(view, "Title must be a string and not given with Titles");
        }
        view.titles.push_back(*title->string());
    }
    // The || chain stops at the first bad string, whose message is already stored.
    if (!readString(dict, "Image", view.image, view) ||
        !readString(dict, "AlternateImage", view.alternateImage, view) ||
        !readString(dict, "Action", view.action, view) ||
        !readString(dict, "Outlet", view.outlet, view) ||
        !readString(dict, "Delegate", view.delegate, view) ||
        !readString(dict, "Caption", view.caption, view)) {
        return false;
    }
    if (const Value* transparent = dict.find("Transparent")) {
        if (!transparent->boolean()) {
            return failView(view, "Transparent is not a boolean");
        }
        view.transparent = *transparent->boolean();
    }
    if (const Value* selected = dict.find("SelectedCellTag")) {
        if (!selected->int64()) {
            return failView(view, "SelectedCellTag is not an integer");
        }
        view.selectedCellTag = *selected->int64();
    }
    if (const Value* text = dict.find("Repeat")) {
        // repeat is an out-parameter; readViews passes it to expand after this call returns.
        repeat = text->string() ? parseLayoutRepeat(*text->string()) : std::nullopt;
        // parseLayoutRepeat already refuses counts below 1; this adds the upper bound.
        if (!repeat || repeat->count > kMaxRepeat) {
            return failView(view, "Repeat is not \"{count, {dx, dy}}\" with a count of 1 to " +
                                      std::to_string(kMaxRepeat));
        }
    }
    if (const Value* views = dict.find("Views")) {
        if (!views->array()) {
            return failView(view, "Views is not an array");
        }
        // Children are read last, into their own list, and continue the numbering from
        // nextNumber_.
        return readViews(*views->array(), children);
    }
    return true;
}

// Copy k of a repeated view: moved k steps, tag and control raised by k, "%d"
// in the outlet replaced by k + 1.
bool Reader::expand(ViewSpec view, const std::optional<LayoutRepeat>& repeat,
                    std::vector<ViewSpec>& out) {
    // With no Repeat there is a single copy at the written frame.
    const int count = repeat ? repeat->count : 1;
    const LayoutPoint step = repeat ? repeat->step : LayoutPoint{};
    if (view.writtenAsGroupAndControl && view.tag &&
        (*view.tag & kMaxControl) + count - 1 > kMaxControl) {
        return failView(view, "Repeat runs the control past 255");
    }
    for (int k = 0; k < count; ++k) {
        ViewSpec copy = view;
        // Every copy keeps the same document number; the copy index tells them apart.
        copy.copy = k;
        copy.frame = view.frame.translated({step.x * k, step.y * k});
        if (view.tag) {
            // A tag built from Group and Control rises in its control byte, and the check above
            // keeps it from carrying into the group.
            copy.tag = *view.tag + k;
        }
        if (const auto at = copy.outlet.find("%d"); at != std::string::npos) {
            // Only the first %d is replaced, so the outlet "pad%d" gives pad1, pad2 and so on.
            copy.outlet.replace(at, 2, std::to_string(k + 1));
        }
        out.push_back(std::move(copy));
    }
    return true;
}

}  // namespace

LayoutReader::Result LayoutReader::read(std::string_view name, std::string_view bytes) {
    WindowLayout layout;
    layout.name = std::string(name);
    plist::ReadOptions options;
    // The plist reader receives the 1 MiB cap through its options.
    options.maxBytes = kMaxLayoutBytes;
    const auto parsed = plist::readXml(bytes, options);
    if (!parsed) {
        // Parse errors carry the plist reader's line and reason after the layout's file name.
        return {std::nullopt, layout.name + ".plist: line " + std::to_string(parsed.error().line) +
                                  ": " + parsed.error().reason};
    }
    const Dict* root = parsed.value().dict();
    if (!root) {
        return {std::nullopt, layout.name + ".plist: the root is not a dictionary"};
    }
    Reader reader(layout);
    if (!reader.readWindow(*root)) {
        return {std::nullopt, reader.error()};
    }
    // On success the error string is empty; on every failure the layout is absent.
    return {std::move(layout), {}};
}

}  // namespace vnl::surface
