/*
 * Holds the text a built-in editor display shows, and ties the action to its model's registry. The
 * constructor joins the registry that the class's function returns only when the control has a
 * model and the dictionary's procedure equals the class's. The destructor leaves that registry, so
 * the registry drops the action before the action goes. Text is cut to 63 characters and copied
 * out on each request.
 */
#include "VNL_MIDI_Drivers/actions/displays/BuiltInEditorDisplayAction.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/displays/EditorDisplayRegistry.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "platform/plist/Value.h"

BuiltInEditorDisplayAction::BuiltInEditorDisplayAction(const vnl::plist::Dict& dictionary,
                                                       VNL_DriverControl* owningControl,
                                                       std::string_view initialText,
                                                       std::uint32_t registeringProcedure,
                                                       RegistryOf registryOf)
    : VNL_DriverDisplayAction(dictionary, owningControl),
      procedure_(static_cast<std::uint32_t>(
          dictionary.int32(vnl::common::VNL_Key_BuiltInCommandProc).value_or(0))),
      text_(initialText) {
    VNL_DriverModelData* model = owningControl ? owningControl->Owner() : nullptr;
    // A missing procedure reads as 0.
    if (model && procedure_ == registeringProcedure) {
        registry_ = &registryOf(*model);
        registry_->Add(this);
    }
}

BuiltInEditorDisplayAction::~BuiltInEditorDisplayAction() {
    if (registry_) {
        registry_->Remove(this);
    }
}

std::uint32_t BuiltInEditorDisplayAction::GetDisplayText(char* buffer, std::uint32_t size) {
    return CopyDisplayText(text_, buffer, size);
}

void BuiltInEditorDisplayAction::SetDisplayText(std::string_view text) {
    text_ = text.substr(0, kMaxTextLength);
}
