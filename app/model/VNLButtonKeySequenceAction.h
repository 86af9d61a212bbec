/*
 * Declares the button action that types one stored key sequence; clone() copies the whole action,
 * sequence included, and the mutable accessor lets editors change the sequence in place.
 */
#pragma once
// A button that types one key sequence.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLKeySequenceAction.h"

namespace vnl::app {

class VNLButtonKeySequenceAction final : public VNLKeySequenceAction {
  public:
    VNLButtonKeySequenceAction(VNLControl* control, std::uint64_t delay, bool repeat)
        : VNLKeySequenceAction(control, delay, repeat) {}
    VNLButtonKeySequenceAction(const VNLArchiveReader& archive, VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLButtonKeySequenceAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::ButtonKeySequence; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::KeySequence; }
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;

    const VNLKeystrokeList& sequence() const { return sequence_; }
    VNLKeystrokeList& sequence() { return sequence_; }

  private:
    // Empty for a new action; filled from the archive's sequence array on load and written back by
    // writeTo.
    VNLKeystrokeList sequence_;
};

}  // namespace vnl::app
