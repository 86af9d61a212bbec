#pragma once
// Up to four text lines on a high-resolution LCD button, joined by line feeds,
// each cut to the characters a line holds at that line count.

#include <array>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLDisplayTextAction.h"

namespace vnl::app {

class TesselHiResLCDButtonDisplayTextAction final : public VNLDisplayTextAction {
  public:
    using Lines = std::array<std::optional<std::string>, 4>;

    explicit TesselHiResLCDButtonDisplayTextAction(VNLControl* control)
        : VNLDisplayTextAction(control, std::nullopt) {}
    TesselHiResLCDButtonDisplayTextAction(VNLControl* control, std::uint32_t lineCount,
                                          const Lines& lines);
    TesselHiResLCDButtonDisplayTextAction(const VNLArchiveReader& archive, VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<TesselHiResLCDButtonDisplayTextAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::HiResLCDButtonDisplayText; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Text; }
    void writeTo(plist::Dict& dict) const override;

    std::uint32_t lineCount() const { return lineCount_; }
    std::uint32_t charsPerLine() const { return charsPerLine_; }
    // Characters per line at a line count: 0, 0, 7, 8, 10 for 0 to 4 lines.
    static std::uint32_t charsPerLineFor(std::uint32_t lineCount);

  private:
    std::uint32_t lineCount_ = 0;
    std::uint32_t charsPerLine_ = 0;
};

}  // namespace vnl::app
