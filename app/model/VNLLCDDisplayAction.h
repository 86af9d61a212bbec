#pragma once
// Base of the functions of LCD lines (texts, control names, emulated lines).

#include "app/model/VNLDisplayAction.h"

namespace vnl::app {

class VNLLCDDisplayAction : public VNLDisplayAction {
  protected:
    using VNLDisplayAction::VNLDisplayAction;
};

}  // namespace vnl::app
