/*
 * Ties clip-name displays to the model's clip-name registry. The constructor gives the base class
 * the initial text, the procedure number and Registry, and SelectedClipChanged sends a new name
 * through that same registry.
 */
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInLCDDisplayAction.h"

#include "VNL_MIDI_Drivers/actions/displays/EditorDisplayRegistry.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

VNL_DriverBuiltInLCDDisplayAction::VNL_DriverBuiltInLCDDisplayAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : BuiltInEditorDisplayAction(dictionary, owningControl, kInitialText, kClipNameProcedure,
                                 &Registry) {}

EditorDisplayRegistry& VNL_DriverBuiltInLCDDisplayAction::Registry(VNL_DriverModelData& model) {
    return model.ClipNameDisplays();
}

void VNL_DriverBuiltInLCDDisplayAction::SelectedClipChanged(VNL_DriverModelData& model,
                                                            std::string_view text) {
    Registry(model).Show(text);
}
