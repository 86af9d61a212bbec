#pragma once
// The window controller of an expansion unit as the product controller sees
// it: a window to show, close and bring to the front. The 24-channel unit's
// controller also takes the commands of its menu.

#include <cstdint>

class QWidget;

namespace vnl::shell {

class UnitWindowController {
  public:
    virtual ~UnitWindowController() = default;
    virtual QWidget* window() = 0;
};

class TesselKyWindowController : public UnitWindowController {
  public:
    // The group submenus' commands, with the group's index.
    virtual void addSelectionToGroup(std::int64_t group) = 0;
    virtual void deleteGroup(std::int64_t group) = 0;
    virtual void selectGroup(std::int64_t group) = 0;
    // The unit menu's own items, by tag.
    virtual bool validateTesselKyMenuItem(std::int64_t tag) const = 0;
    virtual void handleTesselKyMenuItems(std::int64_t tag) = 0;
    // The groups changed from elsewhere (an undo or redo): the picks are
    // cleared and the selectors show the groups as they are.
    virtual void groupsDidChange() = 0;
};

}  // namespace vnl::shell
