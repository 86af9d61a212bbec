/*
 * Checks a parsed keyset archive before it is loaded and returns the first problem as a sentence,
 * or none. problemWith first walks the whole tree for value counts and text sizes. It then checks
 * the identity fields and the layer list against shape_. Last come each layer's control and
 * display groups, down to each entry's control type and action type. Each step stops at the first
 * problem it finds.
 */
#include "app/model/KeysetArchiveCheck.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLKeyset.h"
#include "app/model/VNLStandardActionTypes.h"
#include "app/model/VNL_Constant_Server.h"

namespace vnl::app {
namespace {

// Four characters, each at most two bytes in UTF-8.
constexpr std::size_t kMaxSignatureBytes = 8;
// The placeholders for "no action" and "no display function" read back as none.
constexpr std::int64_t kPlaceholderTypes[] = {7, 9};

// Layer and entry are shown counted from 1, the group as its index: at(0, "control", 3, 4) gives
// "layer 1, control group 3, entry 5".
std::string at(std::size_t layer, const char* kind, std::int64_t group, std::size_t index) {
    return "layer " + std::to_string(layer + 1) + ", " + kind + " group " + std::to_string(group) +
           ", entry " + std::to_string(index + 1);
}

// Types 7 and 9 pass without a class in VNLStandardActionTypes.
bool isPlaceholder(std::int64_t type) {
    for (const std::int64_t placeholder : kPlaceholderTypes) {
        if (type == placeholder) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> KeysetArchiveCheck::problemWith(const plist::Value& root) const {
    const plist::Dict* keyset = root.dict();
    if (!keyset) {
        return "it is not a keyset dictionary";
    }
    std::size_t count = 0;
    // The size walk runs first, so the later checks only see a tree within kMaxValues and
    // kMaxTextBytes. count starts at 0 and counts every value, containers included.
    if (auto problem = checkSizes(root, count)) {
        return problem;
    }
    if (auto problem = checkIdentity(*keyset)) {
        return problem;
    }
    const plist::Array* layers = keyset->array(VNL_Key_Layers);
    if (!layers || layers->empty()) {
        return "it has no layers";
    }
    // Fewer layers than shape_.layers are allowed, but there must be at least one.
    if (static_cast<std::int64_t>(layers->size()) > shape_.layers) {
        return "it has " + std::to_string(layers->size()) + " layers; a keyset has " +
               std::to_string(shape_.layers);
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        const plist::Dict* layer = (*layers)[i].dict();
        if (!layer) {
            return "layer " + std::to_string(i + 1) + " is not a dictionary";
        }
        if (auto problem = checkLayer(*layer, i)) {
            return problem;
        }
    }
    return std::nullopt;
}

std::optional<std::string> KeysetArchiveCheck::checkIdentity(const plist::Dict& keyset) const {
    const std::string* signature = keyset.string(VNL_Key_Signature);
    // The signature must be 1 to 8 bytes, room for four characters of up to two UTF-8 bytes each.
    if (!signature || signature->empty() || signature->size() > kMaxSignatureBytes) {
        return "it has no application signature";
    }
    for (const std::string_view key : {std::string_view(VNL_Key_Name),
                                       std::string_view(VNL_Key_AppBundleID)}) {
        // Name and bundle identifier may be absent, but when present they must be text.
        if (const plist::Value* value = keyset.find(key); value && !value->isString()) {
            return std::string(key) + " is not a text";
        }
    }
    // An icon is optional; when present it must be data that VNLKeyset::isAcceptableIcon accepts.
    if (const plist::Value* icon = keyset.find(VNL_Key_AppIcon)) {
        if (!icon->data() || !VNLKeyset::isAcceptableIcon(icon->data()->bytes)) {
            return "its icon is not PNG data of at most 1 MiB";
        }
    }
    return std::nullopt;
}

std::optional<std::string> KeysetArchiveCheck::checkLayer(const plist::Dict& layer,
                                                          std::size_t index) const {
    // Control groups are checked before display groups, so a layer bad in both reports the control
    // problem.
    if (auto problem = checkGroups(layer.find(VNL_Key_Groups), false, index)) {
        return problem;
    }
    return checkGroups(layer.find(VNL_Key_Displays), true, index);
}

std::optional<std::string> KeysetArchiveCheck::checkGroups(const plist::Value* groups,
                                                           bool displays, std::size_t layer) const {
    const char* kind = displays ? "display" : "control";
    // A layer without this key has no groups of that kind and passes.
    if (!groups) {
        return std::nullopt;
    }
    const plist::Array* list = groups->array();
    const std::int64_t limit = displays ? shape_.displayGroups : shape_.controlGroups;
    if (!list) {
        return "layer " + std::to_string(layer + 1) + ": the " + kind + " groups are not a list";
    }
    // A list may be shorter than the hardware allows but not longer: with a limit of 4, 3 groups
    // pass and 5 fail.
    if (static_cast<std::int64_t>(list->size()) > limit) {
        return "layer " + std::to_string(layer + 1) + " has " + std::to_string(list->size()) +
               " " + kind + " groups; the hardware has " + std::to_string(limit);
    }
    for (std::size_t g = 0; g < list->size(); ++g) {
        const auto group = static_cast<std::int64_t>(g);
        const plist::Array* entries = (*list)[g].array();
        if (!entries) {
            return "layer " + std::to_string(layer + 1) + ": " + kind + " group " +
                   std::to_string(group) + " is not a list";
        }
        // Each group's entry limit is looked up by that group's index in the layout, not shared
        // across groups.
        const std::int64_t count = displays ? shape_.layout.numberOfDisplaysInGroup(group)
                                            : shape_.layout.numberOfControlsInGroup(group);
        if (static_cast<std::int64_t>(entries->size()) > count) {
            return "layer " + std::to_string(layer + 1) + ": " + kind + " group " +
                   std::to_string(group) + " has " + std::to_string(entries->size()) +
                   " entries; the hardware has " + std::to_string(count);
        }
        for (std::size_t i = 0; i < entries->size(); ++i) {
            if (auto problem = checkEntry((*entries)[i])) {
                return at(layer, kind, group, i) + ": " + *problem;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> KeysetArchiveCheck::checkEntry(const plist::Value& entry) const {
    const plist::Dict* control = entry.dict();
    if (!control) {
        return "not a dictionary";
    }
    // A Type is optional; when present it must be an integer from 0 to kMaxControlType.
    if (const plist::Value* type = control->find(VNL_Key_Type)) {
        const auto code = type->int64();
        if (!code || *code < 0 || *code > kMaxControlType) {
            return "unknown control type";
        }
    }
    // An Action must be a dictionary whose integer action type is a placeholder or has a class.
    if (const plist::Value* action = control->find(VNL_Key_Action)) {
        const plist::Dict* dict = action->dict();
        const auto code = dict ? dict->int64(VNL_Key_ActionType) : std::nullopt;
        if (!code) {
            return "an action without a type code";
        }
        if (!isPlaceholder(*code) && !VNLStandardActionTypes::hasClassForType(*code)) {
            return "unknown action type " + std::to_string(*code);
        }
    }
    return std::nullopt;
}

std::optional<std::string> KeysetArchiveCheck::checkSizes(const plist::Value& value,
                                                          std::size_t& count) const {
    // count is raised before the test, so the value that brings it to kMaxValues + 1 is the first
    // one refused.
    if (++count > kMaxValues) {
        return "it holds more than " + std::to_string(kMaxValues) + " values";
    }
    if (const std::string* text = value.string(); text && text->size() > kMaxTextBytes) {
        return "it holds a text of " + std::to_string(text->size()) + " bytes; at most " +
               std::to_string(kMaxTextBytes) + " are taken";
    }
    if (const plist::Array* array = value.array()) {
        for (const plist::Value& item : *array) {
            if (auto problem = checkSizes(item, count)) {
                return problem;
            }
        }
    }
    // Dictionary keys are held to the same byte limit as text values but are not counted as values
    // themselves.
    if (const plist::Dict* dict = value.dict()) {
        for (const auto& [key, item] : *dict) {
            if (key.size() > kMaxTextBytes) {
                return "it holds a key of " + std::to_string(key.size()) + " bytes";
            }
            if (auto problem = checkSizes(item, count)) {
                return problem;
            }
        }
    }
    return std::nullopt;
}

}  // namespace vnl::app
