#pragma once
// A display showing a fixed user text. The kinds (main LCD line, LCD-button
// label, high-resolution LCD button) add how the text fits their display.

#include <optional>
#include <string>

#include "app/model/VNLLCDDisplayAction.h"

namespace vnl::app {

class VNLDisplayTextAction : public VNLLCDDisplayAction {
  public:
    std::optional<std::string> text() const override { return text_; }
    void setText(std::optional<std::string> text) { text_ = std::move(text); }
    // "Custom Text \"<text>\"".
    std::optional<std::string> actionDescriptor() const override;
    // "VNLDisplayTxt" only when there is a text.
    void writeTo(plist::Dict& dict) const override;

  protected:
    VNLDisplayTextAction(VNLControl* control, std::optional<std::string> text)
        : VNLLCDDisplayAction(control), text_(std::move(text)) {}
    VNLDisplayTextAction(const VNLArchiveReader& archive, VNLControl* control);

  private:
    std::optional<std::string> text_;
};

}  // namespace vnl::app
