/*
 * Ties timecode displays to the model's timecode registry. The constructor gives the base class
 * the initial text, the procedure number and Registry, and TimecodeChanged sends a new timecode
 * through that same registry.
 */
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInTimecodeDisplayAction.h"

#include "VNL_MIDI_Drivers/actions/displays/EditorDisplayRegistry.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"

VNL_DriverBuiltInTimecodeDisplayAction::VNL_DriverBuiltInTimecodeDisplayAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : BuiltInEditorDisplayAction(dictionary, owningControl, kInitialText, kTimecodeProcedure,
                                 &Registry) {}

EditorDisplayRegistry& VNL_DriverBuiltInTimecodeDisplayAction::Registry(
    VNL_DriverModelData& model) {
    return model.TimecodeDisplays();
}

void VNL_DriverBuiltInTimecodeDisplayAction::TimecodeChanged(VNL_DriverModelData& model,
                                                             std::string_view text) {
    Registry(model).Show(text);
}
