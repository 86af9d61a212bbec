#pragma once
// Builds the inspector's editor view for one control type: the action
// description, the latch check box of buttons, the ring colours of
// trackballs, the 64-colour picker with its on/off selector of multi-colour
// buttons, and the tabs of the action kinds the
// control type can carry, each with its pane.

#include <cstdint>
#include <memory>
#include <optional>

#include "app/inspector/VNLActionEditorView.h"
#include "app/inspector/VNLEditorView.h"

namespace vnl::inspector {

class InspectorController;

class EditorViewFactory {
  public:
    EditorViewFactory() = delete;

    static std::unique_ptr<VNLEditorView> make(std::int64_t controlType,
                                               InspectorController& inspector);
    // The high byte of the action type codes a control type takes (button 1,
    // encoder 2, four-way 3, shuttle 4, jog 5); none for displays and faders.
    static std::optional<std::int64_t> actionFamilyOf(std::int64_t controlType);

  private:
    static void addColorEditors(VNLEditorView& view, std::int64_t controlType,
                                InspectorController& inspector);
    static void addColorPicker(VNLEditorView& view, InspectorController& inspector);
    static QWidget* emulationPage(VNLEditorView& view, std::unique_ptr<VNLActionEditorView> pane);
};

}  // namespace vnl::inspector
