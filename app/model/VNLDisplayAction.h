#pragma once
// Base of the display functions: what a display (LCD line, LCD-button label,
// timecode display) shows.

#include "app/model/VNLAction.h"

namespace vnl::app {

class VNLDisplayAction : public VNLAction {
  public:
    // The characters the display shows; the base logs and gives none.
    std::optional<std::string> text() const override;

  protected:
    using VNLAction::VNLAction;
};

}  // namespace vnl::app
