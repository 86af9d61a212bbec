/*
 * Holds an editable text for a display action and, when its built-in procedure matches the
 * caller's registering procedure, keeps the action in its model's registry from construction until
 * destruction.
 */
#include "VNL_MIDI_Drivers/actions/BuiltInEditorDisplayAction.h"

#include <algorithm>
#include <cstring>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/EditorDisplayRegistry.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControl.h"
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
    if (model && procedure_ == registeringProcedure) {
        // registryOf picks the registry from the model; otherwise registry_ stays null, so the
        // destructor removes nothing.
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
    // A zero size writes nothing, not even the NUL.
    if (size == 0) {
        return 0;
    }
    // This leaves room for the NUL: the text "Volume" with size 4 copies "Vol" and returns 3.
    const std::size_t length = std::min<std::size_t>(text_.size(), size - 1);
    std::memcpy(buffer, text_.data(), length);
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

void BuiltInEditorDisplayAction::SetDisplayText(std::string_view text) {
    // Text longer than kMaxTextLength is cut to that many characters.
    text_ = text.substr(0, kMaxTextLength);
}
