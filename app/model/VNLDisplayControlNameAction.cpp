/*
 * Computes the text of an LCD line listing control names. Each time text is asked for, the source
 * run (layer, group, first control, count, width) is refreshed from the kind's sourceFromControl.
 * Names are then looked up in the model's selected keyset and laid out in equal columns. The same
 * five fields are read from and written to the archive, and needsUpdateForThisControl uses them to
 * decide redraws.
 */
#include "app/model/VNLDisplayControlNameAction.h"

#include "app/model/VNLArchiveKeys.h"
#include "app/model/VNLArchiveReader.h"
#include "app/model/VNLArchiveValues.h"
#include "app/model/VNLControl.h"
#include "app/model/VNLModelData.h"
#include "app/model/VNLText.h"
#include "platform/log/Log.h"

namespace vnl::app {

using Need = VNLArchiveReader::Need;

VNLDisplayControlNameAction::VNLDisplayControlNameAction(const VNLArchiveReader& archive,
                                                         VNLControl* control)
    : VNLLCDDisplayAction(archive, control),
      sourceLayer_(archive.int32(VNL_Key_LayerIndex, Need::Required).value_or(0)),
      sourceControlGroup_(archive.int32(VNL_Key_GroupID, Need::Required).value_or(0)),
      firstSourceControl_(archive.int32(VNL_Key_ControlIndex, Need::Required).value_or(0)),
      numSourceControls_(archive.int32(VNL_Key_Count, Need::Required).value_or(0)),
      displayWidth_(archive.int32(VNL_Key_Width, Need::Required).value_or(0)) {}

std::optional<VNLDisplayControlNameAction::Source> VNLDisplayControlNameAction::sourceFromControl()
    const {
    VNL_LOG_LIMITED(LOG_INFO,
                    "VNLDisplayControlNameAction subclasses must override - (void)"
                    "getSourceControlInfoFromControl");
    return std::nullopt;
}

void VNLDisplayControlNameAction::getSourceControlInfoFromControl() const {
    if (auto source = sourceFromControl()) {
        // Fields change only when the kind supplies a source; otherwise the archived values stay.
        sourceLayer_ = source->layer;
        sourceControlGroup_ = source->group;
        firstSourceControl_ = source->firstControl;
        numSourceControls_ = source->count;
        displayWidth_ = source->width;
    }
}

void VNLDisplayControlNameAction::setOwningControl(VNLControl* control) {
    VNLLCDDisplayAction::setOwningControl(control);
    // Refreshed after the base attaches, so sourceFromControl sees the new display.
    getSourceControlInfoFromControl();
}

const VNLControl* VNLDisplayControlNameAction::sourceControl(std::int64_t group,
                                                             std::int64_t index) const {
    const VNLControl* display = owningControl();
    // With no owning display or owner, the default model is used; if there is none, there is no
    // control.
    const VNLModelData* model =
        display && display->owner() ? display->owner() : VNLModelData::defaultModelData();
    if (!model)
        return nullptr;
    return model->controlForKeyset(model->selectedKeysetIndex(), sourceLayer_, group, index);
}

std::string VNLDisplayControlNameAction::controlNamesText() const {
    if (numSourceControls_ <= 0)
        return {};
    // Example: width 20 and 4 controls give 5-character columns, 4 of name and a blank. Integer
    // division drops leftovers, and a column width of 0 pads names to 0.
    const std::int64_t entryWidth = displayWidth_ / numSourceControls_;
    const auto nameWidth = static_cast<std::size_t>(std::max<std::int64_t>(entryWidth - 1, 0));
    // Read through the virtual getter so a kind can shift the run; writeTo and
    // needsUpdateForThisControl use the same getter.
    const std::int64_t first = getFirstSourceControl();
    std::string text;
    for (std::int64_t i = 0; i < numSourceControls_; ++i) {
        const VNLControl* control = sourceControl(sourceControlGroup_, first + i);
        // A missing control fills its column with blanks.
        text += padOrCutToUtf16(control ? control->displayableName() : std::string(), nameWidth);
        text += ' ';
    }
    return text;
}

std::optional<std::string> VNLDisplayControlNameAction::text() const {
    getSourceControlInfoFromControl();
    return controlNamesText();
}

bool VNLDisplayControlNameAction::needsUpdateForThisControl(const VNLControl& control) const {
    const std::int64_t first = getFirstSourceControl();
    // Example: first 8 and count 4 cover indices 8 to 11 of the source group.
    return control.groupID() == sourceControlGroup_ && control.controlIndex() >= first &&
           control.controlIndex() < first + numSourceControls_;
}

void VNLDisplayControlNameAction::writeTo(plist::Dict& dict) const {
    VNLLCDDisplayAction::writeTo(dict);
    put(dict, VNL_Key_LayerIndex, plist::Value(sourceLayer_));
    put(dict, VNL_Key_GroupID, plist::Value(sourceControlGroup_));
    // The getter's value is archived, which differs from firstSourceControl_ when a kind overrides
    // it.
    put(dict, VNL_Key_ControlIndex, plist::Value(getFirstSourceControl()));
    put(dict, VNL_Key_Count, plist::Value(numSourceControls_));
    put(dict, VNL_Key_Width, plist::Value(displayWidth_));
}

}  // namespace vnl::app
