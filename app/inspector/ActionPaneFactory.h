#pragma once
// The action editor panes of one action family (the control kinds that share
// action type codes), in tab order.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/inspector/VNLActionEditorView.h"

namespace vnl::inspector {

class InspectorController;

class ActionPaneFactory {
  public:
    ActionPaneFactory() = delete;

    struct Pane {
        std::unique_ptr<VNLActionEditorView> view;
        QString label;
        QString identifier;  // the tab identifier of the pane's actions
    };

    // `family` is the high byte of the type codes (1 button ... 5 jog).
    static std::vector<Pane> panesFor(std::int64_t family, InspectorController& inspector);
};

}  // namespace vnl::inspector
