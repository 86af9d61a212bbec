/*
 * CopyElement gets the front application's windows from copyFrontApplicationWindowList, which
 * gives nothing without an accessibility service, a front bundle identifier and a front process.
 * It then hands each window's children to the recursive private CopyChild, and the index form of
 * CopyChild finds its parent through CopyElement. CopySibling and the value helpers work only on
 * elements handed to them.
 */
#include "TesselBackgrounder/VNL_C_AXUtils.h"

#include <algorithm>
#include <array>

#include "TesselBackgrounder/AgentText.h"

using vnl::ax::Element;
using vnl::ax::ElementList;
using vnl::ax::ElementPtr;
using vnl::ax::Role;

namespace {

// ElementIdentifier puts this before the decimal number, so element 12 becomes "_NS:12";
// identifiers are compared whole, so "_NS:12" never matches "_NS:123".
constexpr std::string_view kIdentifierPrefix = "_NS:";

constexpr std::array kValidRoles = {Role::Button, Role::CheckBox, Role::Table, Role::TextField,
                                    Role::RadioGroup};
constexpr std::array kSearchedContainers = {Role::Group, Role::SplitGroup, Role::ScrollArea};

bool qualifies(const Element::Basics& basics, AXRoleQuery role) {
    // A given role must match exactly; with none, any role in kValidRoles passes, so a check box
    // qualifies and a group does not.
    bool wanted = role ? basics.role == *role : std::ranges::count(kValidRoles, basics.role) > 0;
    // Search fields share the text field's role but are never what the driver
    // means by an element number.
    return wanted &&
           !(basics.role == Role::TextField && basics.subrole == vnl::ax::Subrole::SearchField);
}

}  // namespace

VNL_C_AXUtils::VNL_C_AXUtils(Context context) : context_(context) {}

std::string VNL_C_AXUtils::ElementIdentifier(std::uint32_t elementNumber) {
    return std::string(kIdentifierPrefix) + std::to_string(elementNumber);
}

std::optional<ElementList> VNL_C_AXUtils::copyFrontApplicationWindowList() {
    if (context_.ax == nullptr || context_.front.bundleId.empty() ||
        context_.front.pid == vnl::workspace::kNoProcess)
        return std::nullopt;
    return context_.ax->windows(context_.front.pid);
}

ElementPtr VNL_C_AXUtils::CopyElement(std::string_view identifier, AXRoleQuery role) {
    auto windows = copyFrontApplicationWindowList();
    if (!windows)
        return nullptr;
    // Windows are tried in list order and the first match wins, so an identifier present in two
    // windows resolves to the first window's element.
    for (const auto& window : *windows) {
        auto children = window->children();
        if (!children)
            continue;
        if (auto found = CopyChild(identifier, role, *children))
            return found;
    }
    return nullptr;
}

ElementPtr VNL_C_AXUtils::CopyChild(std::string_view identifier, AXRoleQuery role,
                                    const ElementList& children) {
    for (const auto& child : children) {
        auto basics = child->basics();
        // An element whose basics cannot be read, or whose role is unknown, is skipped together
        // with its whole subtree.
        if (!basics || basics->role == Role::Unknown)
            continue;
        if (qualifies(*basics, role) && basics->identifier == identifier)
            return child;
        // An element with the right identifier but the wrong role is not returned; if it is a
        // container, the walk still goes into it.
        if (std::ranges::count(kSearchedContainers, basics->role) == 0)
            continue;
        auto grandchildren = child->children();
        if (!grandchildren)
            continue;
        if (auto found = CopyChild(identifier, role, *grandchildren))
            return found;
    }
    return nullptr;
}

ElementPtr VNL_C_AXUtils::CopyChild(std::size_t index, std::string_view parentIdentifier,
                                    AXRoleQuery role) {
    if (context_.front.bundleId.empty())
        return nullptr;
    // The role limits the parent, not the child: the index counts every child whatever its role,
    // so index 0 of a radio group is its first child of any kind.
    auto parent = CopyElement(parentIdentifier, role);
    if (!parent)
        return nullptr;
    auto children = parent->children();
    if (!children || index >= children->size())
        return nullptr;
    return (*children)[index];
}

ElementPtr VNL_C_AXUtils::CopySibling(const ElementList& elements, Role role) {
    for (const auto& element : elements) {
        auto basics = element->basics();
        if (basics && basics->role == role)
            return element;
    }
    return nullptr;
}

ElementPtr VNL_C_AXUtils::CopySibling(const ElementList& elements, Role role,
                                      std::string_view description) {
    for (const auto& element : elements) {
        auto basics = element->basics();
        if (basics && basics->role == role && element->description() == description)
            return element;
    }
    return nullptr;
}

std::optional<std::int32_t> VNL_C_AXUtils::IntegerValueForElement(Element& element) {
    auto value = element.value();
    if (const double* number = std::get_if<double>(&value))
        return agent_text::ToInt32(*number);
    return 0;
}

std::optional<std::string> VNL_C_AXUtils::CopyStringValueForElement(Element& element) {
    auto value = element.value();
    if (auto* text = std::get_if<std::string>(&value))
        return std::move(*text);
    return std::nullopt;
}

bool VNL_C_AXUtils::SetStringValueForElement(Element& element, std::string_view text) {
    // confirm() runs only after setValue succeeded, so a failed set is never committed.
    return element.setValue(text) && element.confirm();
}

std::optional<std::string> VNL_C_AXUtils::CopyValueDescriptionForElement(Element& element) {
    return element.valueDescription();
}
