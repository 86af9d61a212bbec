#pragma once
// The element search of the agent: finds an element of the front
// application by identifier and role, and reads and sets element values.
//
// A search walks the front application's windows in order and, below each,
// its children depth first, each child before its descendants. It descends
// only into plain groups, split groups and scroll areas, which keeps a walk
// of a large window short; an element inside a toolbar or a tab group is
// therefore not found. Nothing is kept between searches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ax/Accessibility.h"
#include "platform/workspace/AppIdentity.h"

// The role a search asks for; nullopt (kVNL_AXRole_AllValidRoles) stands for
// any of button, check box, table, text field and radio group.
using AXRoleQuery = std::optional<vnl::ax::Role>;
inline constexpr AXRoleQuery kVNL_AXRole_AllValidRoles = std::nullopt;

class VNL_C_AXUtils {
  public:
    struct Context {
        vnl::ax::Accessibility* ax;  // nullptr: no application can be reached
        const vnl::workspace::AppIdentity& front;
    };

    explicit VNL_C_AXUtils(Context context);
    virtual ~VNL_C_AXUtils() = default;

    // "_NS:" and the element number in unsigned decimal.
    static std::string ElementIdentifier(std::uint32_t elementNumber);

    // The front application's windows; nothing when it has no bundle
    // identifier or no process, or its windows cannot be read.
    std::optional<vnl::ax::ElementList> copyFrontApplicationWindowList();
    vnl::ax::ElementPtr CopyElement(std::string_view identifier, AXRoleQuery role);
    // The child at the index of the element found by parent identifier and role.
    vnl::ax::ElementPtr CopyChild(std::size_t index, std::string_view parentIdentifier,
                                  AXRoleQuery role);
    // The first element of the list with that role (and that description).
    static vnl::ax::ElementPtr CopySibling(const vnl::ax::ElementList& elements,
                                           vnl::ax::Role role);
    static vnl::ax::ElementPtr CopySibling(const vnl::ax::ElementList& elements, vnl::ax::Role role,
                                           std::string_view description);

    // The value when it is a number, as a 32-bit integer; 0 when there is no
    // value or it is not a number; nothing when the number does not fit.
    static std::optional<std::int32_t> IntegerValueForElement(vnl::ax::Element& element);
    static std::optional<std::string> CopyStringValueForElement(vnl::ax::Element& element);
    // Sets the text and commits it; true only when both worked.
    static bool SetStringValueForElement(vnl::ax::Element& element, std::string_view text);
    static std::optional<std::string> CopyValueDescriptionForElement(vnl::ax::Element& element);

  private:
    vnl::ax::ElementPtr CopyChild(std::string_view identifier, AXRoleQuery role,
                                  const vnl::ax::ElementList& children);

    Context context_;
};
