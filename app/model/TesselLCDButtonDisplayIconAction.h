/*
 * Declares a display action that holds a single icon index, reports it as its descriptor and is
 * edited on the icon tab; it can be built with index 0, with a given index, or from an archive.
 */
#pragma once
// An LCD button showing one of the icons stored in the button's memory.

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayAction.h"

namespace vnl::app {

class TesselLCDButtonDisplayIconAction final : public VNLDisplayAction {
  public:
    explicit TesselLCDButtonDisplayIconAction(VNLControl* control) : VNLDisplayAction(control) {}
    TesselLCDButtonDisplayIconAction(VNLControl* control, std::int64_t iconIndex)
        : VNLDisplayAction(control), romIcon_(iconIndex) {}
    TesselLCDButtonDisplayIconAction(const VNLArchiveReader& archive, VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<TesselLCDButtonDisplayIconAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::LCDButtonDisplayIcon; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Icon; }
    // Index 5 gives "ROM Icon #5".
    std::optional<std::string> actionDescriptor() const override {
        return "ROM Icon #" + std::to_string(romIcon_);
    }
    // An icon has no text.
    std::optional<std::string> text() const override { return std::nullopt; }
    void writeTo(plist::Dict& dict) const override;

    std::int64_t romIcon() const { return romIcon_; }
    // Stores the value as given; the descriptor and the archive both follow it.
    void setRomIcon(std::int64_t icon) { romIcon_ = icon; }

  private:
    std::int64_t romIcon_ = 0;
};

}  // namespace vnl::app
