#pragma once
// The common part of the actions that type keys: the delay and repeat settings
// handed to the driver, and the helpers that edit a keystroke list.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/model/VNLAction.h"
#include "app/model/VNLKeystrokeElement.h"

namespace vnl::app {

class VNLKeySequenceAction : public VNLAction {
  public:
    float delay() const { return delay_; }
    void setDelay(float delay) { delay_ = delay; }
    bool repeat() const { return repeat_; }
    void setRepeat(bool repeat) { repeat_ = repeat; }

    // Writes "VNLDelay" and "VNLRpt" after the envelope.
    void writeTo(plist::Dict& dict) const override;

    // List helpers. An index at or past the end means the last keystroke; an
    // empty list has none.
    static std::size_t countForSequence(const VNLKeystrokeList& sequence);
    static void addKeystrokeElement(const VNLKeystrokeElement* element, VNLKeystrokeList& sequence);
    static void addKeystroke(std::optional<std::string> character, std::int64_t keyCode,
                             std::uint64_t modifiers, VNLKeystrokeList& sequence);
    static void setKeystroke(std::optional<std::string> character, std::int64_t keyCode,
                             std::uint64_t modifiers, std::size_t index,
                             VNLKeystrokeList& sequence);
    static void removeKeystrokeAtIndex(std::size_t index, VNLKeystrokeList& sequence);
    static const VNLKeystrokeElement* keystrokeAtIndex(std::size_t index,
                                                       const VNLKeystrokeList& sequence);

    static plist::Array archiveKeySequence(const VNLKeystrokeList& sequence);
    // Entries that are not keystroke dictionaries are skipped and logged.
    static VNLKeystrokeList unarchiveKeySequence(const plist::Array& array);

  protected:
    VNLKeySequenceAction() = default;
    VNLKeySequenceAction(VNLControl* control, std::uint64_t delay, bool repeat);
    VNLKeySequenceAction(const VNLArchiveReader& archive, VNLControl* control);

    // "Key Sequence: ", the start of every description of the family.
    static std::string descriptionLabel();

  private:
    bool repeat_ = false;
    float delay_ = 0;
};

}  // namespace vnl::app
