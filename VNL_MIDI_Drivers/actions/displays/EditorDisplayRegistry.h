#pragma once
// The displays of one model that show a value the agent observes in the
// video editor (the selected clip's name, the playhead timecode). Each
// display joins when it is made and leaves when it goes; a new value is
// stored in every member, which redraws its display control at once.
//
// A registry belongs to its model, so it is changed only where the model is:
// on the thread that builds it, and once the driver has it, on the driver
// I/O executor, which also walks it.

#include <cstddef>
#include <string_view>
#include <vector>

class BuiltInEditorDisplayAction;
class VNL_DriverKeyset;

class EditorDisplayRegistry {
  public:
    void Add(BuiltInEditorDisplayAction* display);
    // The first occurrence leaves.
    void Remove(BuiltInEditorDisplayAction* display);
    std::size_t Size() const { return displays_.size(); }
    // Whether a member shows on a display of the keyset.
    bool HasDisplayOf(const VNL_DriverKeyset* keyset) const;
    // Every member takes the text and redraws, in the order they joined.
    void Show(std::string_view text) const;

  private:
    std::vector<BuiltInEditorDisplayAction*> displays_;
};
