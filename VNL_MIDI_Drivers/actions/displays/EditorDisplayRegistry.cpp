/*
 * Keeps bare pointers in join order and never checks for duplicates: an action added twice is
 * listed twice, and Remove takes out one entry. Show stores the text in each member and redraws
 * that member's control at once. A member with no display control is not redrawn, and it never
 * matches a keyset in HasDisplayOf.
 */
#include "VNL_MIDI_Drivers/actions/displays/EditorDisplayRegistry.h"

#include <algorithm>

#include "VNL_MIDI_Drivers/actions/displays/BuiltInEditorDisplayAction.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

void EditorDisplayRegistry::Add(BuiltInEditorDisplayAction* display) {
    displays_.push_back(display);
}

void EditorDisplayRegistry::Remove(BuiltInEditorDisplayAction* display) {
    const auto found = std::ranges::find(displays_, display);
    if (found != displays_.end()) {
        displays_.erase(found);
    }
}

bool EditorDisplayRegistry::HasDisplayOf(const VNL_DriverKeyset* keyset) const {
    return std::ranges::any_of(displays_, [keyset](BuiltInEditorDisplayAction* display) {
        VNL_DriverControl* control = display->GetDisplay();
        return control && control->Keyset() == keyset;
    });
}

void EditorDisplayRegistry::Show(std::string_view text) const {
    for (BuiltInEditorDisplayAction* display : displays_) {
        display->SetDisplayText(text);
        if (VNL_DriverControl* control = display->GetDisplay()) {
            control->Display();
        }
    }
}
