#pragma once
// The 24-channel unit's button groups of one layer: up to eight named groups
// of LCD buttons (buttons are indices in data group 24), which button is in
// which group, and the eight colour slots the groups take.
//
// A group's index is its position in the list. Deleting a group moves the
// later groups down, and their members' assignments and membership marks
// are renumbered with them, so no button is ever left in a group that no
// longer exists. The marks live on the layer's LCD buttons (their controls
// store them); the groups keep them in step.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist/Value.h"

namespace vnl::app {

class VNLArchiveReader;
class VNLLayer;
class VNLMultiColorButtonControl;

// One button group: its name, its members (the decimal index of each LCD
// button in data group 24, in the order they joined) and its colour slot 0
// to 7 as decimal text.
struct TesselKyButtonGroup {
    std::optional<std::string> name;
    std::vector<std::string> members;
    std::string colorSlot;
    bool operator==(const TesselKyButtonGroup&) const = default;
};

class TesselKyButtonGroups {
  public:
    static constexpr std::size_t kMaxGroups = 8;
    static constexpr std::size_t kColorSlots = 8;

    // The groups whole: records, assignments and colour slots in use (the
    // buttons' own membership marks are kept by their controls).
    struct Records {
        std::vector<TesselKyButtonGroup> groups;
        std::map<std::string, std::string> assignments;
        std::array<bool, kColorSlots> colorsInUse{};
        bool operator==(const Records&) const = default;
    };

    // No groups; `layer` holds the LCD buttons that carry the marks and
    // outlives the groups (it owns them).
    explicit TesselKyButtonGroups(const VNLLayer& layer);
    TesselKyButtonGroups(const TesselKyButtonGroups&) = delete;
    TesselKyButtonGroups& operator=(const TesselKyButtonGroups&) = delete;

    // Appends a group with the next free colour slot; false when 8 exist.
    bool create(std::string name);
    std::int64_t count() const;
    // The group, or nullptr where there is no such group.
    const TesselKyButtonGroup* at(std::int64_t group) const;
    // The group's name, or "Unknown!" where there is no such group.
    std::string nameOf(std::int64_t group) const;
    // Moves the button into the group (out of any other), latches it.
    void addButton(std::int64_t button, std::int64_t group);
    // Takes the button out of the group; a group left empty is deleted.
    void removeButton(std::int64_t button, std::int64_t group);
    void remove(std::int64_t group);
    // The button's group, when it has one.
    std::optional<std::int64_t> groupOf(std::int64_t button) const;

    // The lowest free colour slot, now taken; -1 when all eight are in use.
    std::int64_t nextFreeColor();
    // Frees a slot 0 to 7; any other value is ignored.
    void putBackColor(std::int64_t slot);
    // The group's colour slot, or 0 where there is no such group.
    std::int64_t colorOf(std::int64_t group) const;
    static std::int64_t colorOf(const TesselKyButtonGroup& group);

    const std::vector<TesselKyButtonGroup>& all() const { return records_.groups; }
    const std::map<std::string, std::string>& assignments() const { return records_.assignments; }
    const std::array<bool, kColorSlots>& colorsInUse() const { return records_.colorsInUse; }
    const Records& records() const { return records_; }
    // Puts records back as they were taken; the marks are not touched.
    void restore(Records records);
    // Takes over the other layer's groups and its LCD buttons' marks.
    void copyFrom(const TesselKyButtonGroups& other);

    // Reads "VNLKyButtonGroups" and "VNLKyGroupAssigns" of a layer archive.
    void readFrom(const VNLArchiveReader& archive);
    // Writes both keys into a layer archive.
    void writeTo(plist::Dict& dict) const;
    // The groups as "VNLKyButtonGroups" holds them (also what the driver is
    // sent when they change).
    plist::Array archive() const;

  private:
    void readGroups(const VNLArchiveReader& archive);
    void readAssignments(const VNLArchiveReader& archive);
    VNLMultiColorButtonControl* lcdButton(std::int64_t button) const;
    void setMembership(const std::string& member, std::int64_t group);
    void clearMembership(const std::string& member, std::int64_t group);
    void removeGroupAt(std::size_t group);

    const VNLLayer& layer_;
    Records records_;
};

}  // namespace vnl::app
