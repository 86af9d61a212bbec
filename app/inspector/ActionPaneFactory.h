#pragma once
// The action editor panes of one control type's editor view, in tab order.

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

    static std::vector<Pane> panesFor(std::int64_t controlType, InspectorController& inspector);
};

}  // namespace vnl::inspector
