/*
 * Reads one picture-button entry from the information dictionary. Malformed parts become empty or
 * default values instead of causing a failure. "ImageList" may be a flat list or a list of lists,
 * chosen by its first element. "PathList" entries from index 1 become outlines built with
 * readOperation. List lengths are capped by kMaxImages and operation counts by kMaxOperations.
 */
#include "app/surface/layout/PictureButtonDescription.h"

namespace vnl::surface {

namespace {

using plist::Array;
using plist::Dict;
using plist::Value;

// Limits on what one description may ask for.
constexpr std::size_t kMaxImages = 64;
constexpr std::size_t kMaxOperations = 256;

// A non-string entry becomes an empty name, so later names keep their state positions. Reading
// stops after 64 names.
std::vector<std::string> namesOf(const Array& list) {
    std::vector<std::string> names;
    for (const Value& name : list) {
        if (names.size() == kMaxImages) {
            break;
        }
        names.push_back(name.string() ? *name.string() : std::string());
    }
    return names;
}

float realOf(const Dict& d, std::string_view key) {
    return static_cast<float>(d.real(key).value_or(0));
}

// A non-dictionary entry becomes a default Unknown operation, so positions keep matching the
// source. Reading stops after 256 entries.
Outline outlineOf(const Array& operations) {
    Outline outline;
    for (const Value& entry : operations) {
        if (outline.size() == kMaxOperations) {
            break;
        }
        const Dict* operation = entry.dict();
        outline.push_back(operation ? PictureButtonDescription::readOperation(*operation)
                                    : OutlineOperation{});
    }
    return outline;
}

}  // namespace

// Missing numeric fields read as 0. An unrecognised or missing "Operation" leaves kind Unknown
// with every field zero. For Oval, Left and Top land in x and y.
OutlineOperation PictureButtonDescription::readOperation(const Dict& d) {
    using Kind = OutlineOperation::Kind;
    OutlineOperation op;
    const std::string* name = d.string("Operation");
    const std::string_view kind = name ? std::string_view(*name) : std::string_view();
    if (kind == "MoveTo" || kind == "LineTo") {
        op.kind = kind == "MoveTo" ? Kind::MoveTo : Kind::LineTo;
        op.x = d.int32("X").value_or(0);
        op.y = d.int32("Y").value_or(0);
    } else if (kind == "Arc" || kind == "ClockwiseArc") {
        op.kind = kind == "Arc" ? Kind::Arc : Kind::ClockwiseArc;
        op.x = d.int32("CenterX").value_or(0);
        op.y = d.int32("CenterY").value_or(0);
        op.radius = realOf(d, "Radius");
        op.startAngle = realOf(d, "StartAngle");
        op.endAngle = realOf(d, "EndAngle");
    } else if (kind == "Oval") {
        op.kind = Kind::Oval;
        op.x = d.int32("Left").value_or(0);
        op.y = d.int32("Top").value_or(0);
        op.width = d.int32("Width").value_or(0);
        op.height = d.int32("Height").value_or(0);
    }
    return op;
}

std::optional<PictureButtonDescription> PictureButtonDescription::read(const Dict& info,
                                                                       std::string_view key) {
    const Dict* entry = info.dict(key);
    if (!entry) {
        return std::nullopt;
    }
    PictureButtonDescription description;
    if (const Array* images = entry->array("ImageList")) {
        // Only the first element decides the shape. If it is an array, every element is treated as
        // a list and non-arrays become empty lists. Otherwise the whole array is one flat list.
        const bool listOfLists = !images->empty() && images->front().array();
        if (listOfLists) {
            for (const Value& list : *images) {
                description.imageLists.push_back(list.array() ? namesOf(*list.array())
                                                              : std::vector<std::string>());
            }
        } else {
            description.imageLists.push_back(namesOf(*images));
        }
    }
    if (const Array* paths = entry->array("PathList")) {
        description.outlines.emplace_back();  // entry 0 is never read
        // The placeholder at 0 makes outlines[i] the outline of part i. Since i stops below 64, a
        // description holds at most 64 outlines, placeholder included.
        for (std::size_t i = 1; i < paths->size() && i < kMaxImages; ++i) {
            const Array* operations = (*paths)[i].array();
            description.outlines.push_back(operations ? outlineOf(*operations) : Outline{});
        }
    }
    // Left empty when the key is missing. checkPictureButton then has no group for a button
    // without a trackball number.
    description.controlTag = entry->int32("ControlTag");
    return description;
}

}  // namespace vnl::surface
